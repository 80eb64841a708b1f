#!/usr/bin/env bash
# Builds Tavimor with its tests and runs them; CTest starts a throwaway
# PostgreSQL server in the build folder for them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Built only to be tested: the program's code compiles at -O0 like the tests,
# not at the release level (TAVIMOR_PROGRAM_OPTIMISATION= tools/test.sh keeps
# that).
TAVIMOR_PROGRAM_OPTIMISATION="${TAVIMOR_PROGRAM_OPTIMISATION--O0}"
install_missing_packages
tavimor_build
cd "$TAVIMOR_BUILD"
# A test process waits for the server most of its time: two per core keep
# the cores busy.
ctest --output-on-failure -j"$((2 * $(nproc)))"
