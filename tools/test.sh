#!/usr/bin/env bash
# Builds Tavimor with its tests and runs them; CTest starts a throwaway
# PostgreSQL server in the build folder for them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
tavimor_build
cd "$TAVIMOR_BUILD"
ctest --output-on-failure -j"$(nproc)"
