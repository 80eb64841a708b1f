#!/usr/bin/env bash
# Builds Tavimor and starts it. Its database is the one TAVIMOR_SERVER names
# (a connection string), or else "tavimor" on a private server in
# <repo>/.local/pg that is made, with demonstration data, on first use.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
tavimor_build tavimor tavimor-db tavimor-agent
tool="$TAVIMOR_BUILD/bin/tavimor-db"

if [ -n "${TAVIMOR_SERVER:-}" ]; then
  if grep -qiE '(^|[[:space:];])password[[:space:]]*=|://[^/@]*:[^/@]*@' <<<"$TAVIMOR_SERVER"; then
    echo "run.sh: TAVIMOR_SERVER holds a password; keep it in ~/.pgpass instead" >&2
    exit 1
  fi
  connection="$TAVIMOR_SERVER"
else
  pg="${TAVIMOR_LOCAL_DIR:-$TAVIMOR_REPO/.local/pg}"
  "$tool" local init "$pg"
  "$tool" local start "$pg"
  host="$pg"
  [[ "$host" =~ [[:space:]] ]] && host="'$host'"
  connection="host=$host dbname=tavimor"
  # Made once; afterwards brought up to date with the source on every run.
  if [ -f "$pg/database-created" ]; then
    echo "Bringing the database in $pg up to date with the source (tavimor-db upgrade):"
    # What it changed, without the list of function files it applied again.
    "$tool" upgrade "$connection" | grep -v '^  applied '
  else
    "$tool" create "$connection" --demo
    touch "$pg/database-created"
  fi
  "$tool" grant-agent "$connection" tavimor_local_agent
  start_agent "$pg" "$connection user=tavimor_local_agent"
fi

# A program folder has one connection file, read by the one program that
# runs from it: a program of this build already running on another database
# keeps it (the file is not changed under it), and this one is told where it
# runs instead of bringing that window to the front.
udl="$TAVIMOR_BUILD/bin/Tavimor.udl"
program="$(readlink -f "$TAVIMOR_BUILD/bin/tavimor")"
if [ -f "$udl" ] && [ "$(tail -n 1 "$udl")" != "$connection" ]; then
  for pid in $(pgrep -x tavimor || true); do
    exe="$(readlink "/proc/$pid/exe" 2>/dev/null || true)"
    # A program running while it was built again runs a file since replaced.
    if [ "${exe% (deleted)}" = "$program" ]; then
      echo "run.sh: Tavimor is already running from $(dirname "$program") (process $pid)," \
        "on the database $(tail -n 1 "$udl")." >&2
      echo "run.sh: to run it on $connection beside that one, build it into a folder of its own:" \
        "TAVIMOR_BUILD_DIR=<folder> tools/run.sh" >&2
      exit 1
    fi
  done
fi
printf '[oledb]\n; Everything after this line is an OLE DB initstring\n%s\n' "$connection" >"$udl"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display (DISPLAY or WAYLAND_DISPLAY) to show the program on" >&2
  exit 1
fi
exec "$TAVIMOR_BUILD/bin/tavimor" "$@"
