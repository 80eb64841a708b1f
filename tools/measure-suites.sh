#!/usr/bin/env bash
# Measures how long each test suite takes and keeps the figures in
# tests/suite-times.txt, by which the test programs balance their shards.
# Run it on a built tree (tools/test.sh or tavimor_build first) when suites
# have been added or have grown:
#   tools/measure-suites.sh [build folder]
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$repo/build}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
(cd "$build" && TAVIMOR_SUITE_TIMES_OUT="$out" ctest -LE bench -j"$((2 * $(nproc)))" --output-on-failure) || true
{
  echo "# Seconds each test suite took in a full run (tools/measure-suites.sh):"
  echo "# program suite seconds. The shards of a program are balanced by them."
  awk '{ t[$1 " " $2] += $3 } END { for (k in t) printf "%s %.2f\n", k, t[k] }' "$out" | sort
} >"$repo/tests/suite-times.txt"
echo "Wrote $repo/tests/suite-times.txt ($(grep -vc '^#' "$repo/tests/suite-times.txt") suites)"
