# Shared by run.sh and test.sh: the Debian packages Tavimor needs, its build,
# and the server agent beside a private server.
# shellcheck shell=bash

TAVIMOR_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TAVIMOR_BUILD="${TAVIMOR_BUILD_DIR:-$TAVIMOR_REPO/build}"
TAVIMOR_PACKAGES=(build-essential clang cmake ninja-build ccache pkg-config
  qt6-base-dev libqt6opengl6-dev libgl-dev qt6-charts-dev qt6-svg-dev qt6-pdf-dev qt6-multimedia-dev
  libpq-dev postgresql-15 postgresql-contrib openssl
  libgtest-dev libbenchmark-dev libsodium-dev libsane-dev libxss-dev libcurl4-openssl-dev lld
  xdg-utils)

# Installs only what is missing, so a second run costs nothing.
install_missing_packages() {
  local missing=() package
  for package in "${TAVIMOR_PACKAGES[@]}"; do
    if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing ${missing[*]}"
  # A fresh machine's package lists are empty until the first update.
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

# tavimor_build [TARGET...]: configures (Release, Ninja) and builds.
# TAVIMOR_UNITY_BUILD=OFF compiles file by file instead of in small batches.
# TAVIMOR_PROGRAM_OPTIMISATION replaces the release optimisation of the
# program and its libraries (test.sh sets it; empty keeps the release level).
# TAVIMOR_CXX names the compiler: clang++ when installed (it compiles the
# project in about two thirds of g++'s time), g++ otherwise. A build folder
# made with the other compiler is configured afresh.
tavimor_build() {
  local compiler="${TAVIMOR_CXX:-}"
  if [ -z "$compiler" ]; then
    compiler="$(command -v clang++ || command -v g++ || true)"
  elif [[ "$compiler" != */* ]]; then
    compiler="$(command -v "$compiler" || echo "$compiler")"
  fi
  local options=(-DTAVIMOR_PROGRAM_OPTIMISATION="${TAVIMOR_PROGRAM_OPTIMISATION:-}")
  [ -n "$compiler" ] && options+=(-DCMAKE_CXX_COMPILER="$compiler")
  [ -n "${TAVIMOR_UNITY_BUILD:-}" ] && options+=(-DTAVIMOR_UNITY_BUILD="$TAVIMOR_UNITY_BUILD")
  cmake -S "$TAVIMOR_REPO" -B "$TAVIMOR_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}"
  if [ $# -gt 0 ]; then
    cmake --build "$TAVIMOR_BUILD" --target "$@"
  else
    cmake --build "$TAVIMOR_BUILD"
  fi
}

# start_agent PGDIR CONNECTION: the server agent (server jobs and e-mail)
# runs beside the private server as its owner, one per server, and stops when
# the server stops. Its log is PGDIR/agent.log, its process id in
# PGDIR/agent.pid; its connection is kept in PGDIR/agent.connection, from
# which "tavimor-db local start" starts it again with the server.
start_agent() {
  local pg="$1" connection="$2" pid
  printf '%s\n' "$connection" >"$pg/agent.connection"
  if [ -f "$pg/agent.pid" ]; then
    pid="$(cat "$pg/agent.pid")"
    # The file outlives its agent: the process it names may be gone, or be
    # another program's by now.
    if [[ "$pid" =~ ^[0-9]+$ ]] &&
      { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -q tavimor-agent; then
      return 0
    fi
  fi
  # Started from a subshell that ends at once, so that its parent is not the
  # program run.sh becomes, which would never reap it when it stops.
  (
    nohup "$TAVIMOR_BUILD/bin/tavimor-agent" --stop-with-server "$connection" >>"$pg/agent.log" 2>&1 </dev/null &
    echo $! >"$pg/agent.pid"
  )
  echo "Started the server agent (log: $pg/agent.log)"
}
