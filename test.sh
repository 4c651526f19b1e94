#!/usr/bin/env bash
# Sets up, builds and runs every test: once in an optimised build (all tests)
# and once under AddressSanitizer + UndefinedBehaviorSanitizer (all but the
# tests labelled "slow"). Set ORVANE_SKIP_SANITIZE=1 to skip the second pass.
# Extra arguments go to ctest, e.g. ./test.sh -R CString
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"

if [ "${ORVANE_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON \
        -DORVANE_BUILD_BENCH=OFF >/dev/null
  cmake --build build/asan -j "$jobs"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE slow "$@"
fi
