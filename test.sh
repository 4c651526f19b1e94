#!/usr/bin/env bash
# Sets up, builds and runs every test: once in an optimised build (all tests),
# once under AddressSanitizer + UndefinedBehaviorSanitizer (all but the tests
# labelled "slow"), and the test programs labelled "threads" (jobs, workers,
# module calls) under ThreadSanitizer. Every build treats compiler warnings as
# errors, and cppcheck looks over the program's code after the first pass.
# ORVANE_SKIP_SANITIZE=1 skips both sanitizer passes, ORVANE_SKIP_TSAN=1 the
# last one. Extra arguments go to ctest, e.g. ./test.sh -R CString
# A test that runs past ten minutes has hung: it fails with its name.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure --timeout 600 -j "$jobs" "$@"
./scripts/cppcheck.sh

if [ "${ORVANE_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON \
        -DORVANE_BUILD_BENCH=OFF -DORVANE_WERROR=ON >/dev/null
  cmake --build build/asan -j "$jobs"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir build/asan --output-on-failure --timeout 600 -j "$jobs" -LE slow "$@"
fi

if [ "${ORVANE_SKIP_SANITIZE:-0}" != 1 ] && [ "${ORVANE_SKIP_TSAN:-0}" != 1 ]; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TSAN=ON \
        -DORVANE_BUILD_BENCH=OFF -DORVANE_WERROR=ON >/dev/null
  cmake --build build/tsan -j "$jobs" --target thread_tests
  # Qt's own event dispatcher: one library fewer whose locks the checker cannot see.
  export QT_NO_GLIB=1
  export TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tests/tsan.supp"
  ctest --test-dir build/tsan --output-on-failure --timeout 600 -j "$jobs" -L threads "$@"
fi
