#!/usr/bin/env bash
# Fuzzes the imaging kit's decoders with libFuzzer (clang, ASan, UBSan).
# Usage: scripts/fuzz-image.sh [seconds per run, default 300] [jobs, default 2]
# Seeds come from tests/platform/image/fixtures; new crashers land in build/fuzz/crashers.
# After fixing one, copy it to tests/platform/image/fixtures/crashers/ (named after the
# fault) so the regression test replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
jobs=${2:-2}
# A lower pixel cap keeps each run short; the checks are the same.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1 -DORVANE_IMAGE_MAX_PIXELS_LOG2=22"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_FUZZ=ON \
  -DORVANE_BUILD_BENCH=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build/fuzz --target image_fuzzer -j "$jobs"

corpus=build/fuzz/corpus
mkdir -p "$corpus" build/fuzz/crashers
# Seeds: each fixture once per format selector byte.
for f in tests/platform/image/fixtures/*.* tests/platform/image/fixtures/crashers/*; do
  [ -f "$f" ] || continue
  for sel in 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 12 22; do
    { printf "\\x$sel"; cat "$f"; } > "$corpus/$(basename "$f").$sel"
  done
done
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd build/fuzz  # libFuzzer writes its job logs into the current folder
./tests/image_fuzzer corpus -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
  -max_len=65536 -rss_limit_mb=4096 -timeout=20 -artifact_prefix=crashers/ -print_final_stats=1
