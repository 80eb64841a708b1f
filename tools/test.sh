#!/usr/bin/env bash
# Builds Tavimor with its tests and runs them; CTest starts a throwaway
# PostgreSQL server in the build folder for them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Built only to be tested: the program's code compiles at -O1, not the
# release level (TAVIMOR_PROGRAM_OPTIMISATION= tools/test.sh keeps that).
TAVIMOR_PROGRAM_OPTIMISATION="${TAVIMOR_PROGRAM_OPTIMISATION--O1}"
install_missing_packages
tavimor_build
cd "$TAVIMOR_BUILD"
ctest --output-on-failure -j"$(nproc)"
