#!/usr/bin/env bash
# Fuzzes the EXIF reader and the options dialog's EXIF report with libFuzzer
# (clang, ASan, UBSan with float-cast-overflow).
# Usage: scripts/fuzz-exif.sh [seconds, default 120]
# Built with the flags of scripts/fuzz-image.sh, so the two share build/fuzz.
# A crash stops the run and leaves the input in build/fuzz/crashers/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1 -DORVANE_IMAGE_MAX_PIXELS_LOG2=22"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_FUZZ=ON \
  -DORVANE_BUILD_BENCH=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build/fuzz --target exif_fuzzer -j 2
corpus=build/fuzz/exif-corpus
mkdir -p "$corpus" build/fuzz/crashers
# Seeds: a camera file, one with numbers past int's range, and a JPEG without EXIF.
cp tests/app/dialogs/fixtures/kodak-exif.jpg tests/platform/image/fixtures/exif-out-of-range.jpg \
   tests/platform/image/fixtures/im.jpg "$corpus/"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd build/fuzz
./tests/exif_fuzzer exif-corpus -max_total_time="$seconds" -max_len=70000 \
  -artifact_prefix=crashers/ -print_final_stats=1
