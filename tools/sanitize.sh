#!/usr/bin/env bash
# Builds Tavimor with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of its own (build-sanitize, or TAVIMOR_SANITIZE_DIR) and runs the
# whole test suite there. Any report of either sanitizer fails the test
# that caused it. TAVIMOR_JOBS sets the parallel jobs (default: all cores).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
build="${TAVIMOR_SANITIZE_DIR:-$TAVIMOR_REPO/build-sanitize}"
jobs="${TAVIMOR_JOBS:-$(nproc)}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S "$TAVIMOR_REPO" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVIMOR_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags"
cmake --build "$build" -j"$jobs"

# Leak reports are left out: Qt and the system libraries keep caches alive
# until exit on purpose, which would bury our own faults.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure -j"$jobs"
