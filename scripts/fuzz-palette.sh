#!/usr/bin/env bash
# Fuzzes the palette file reader with libFuzzer (clang, ASan, UBSan).
# Usage: scripts/fuzz-palette.sh [seconds, default 120]
# A crash or a palette changed by a refused file stops the run and leaves the
# input in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_FUZZ=ON \
  -DORVANE_BUILD_BENCH=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build/fuzz --target palette_fuzzer
corpus=build/fuzz/palette-corpus
mkdir -p "$corpus"
# Seeds: a JASC and a RIFF palette, each after a colour-count byte of 16.
printf '\x10JASC-PAL\n0100\n2\n1 2 3\n4 5 6\n' > "$corpus/jasc"
printf '\x10RIFF\x1c\0\0\0PAL data\x10\0\0\0\0\x03\x02\0\1\2\3\0\4\5\6\0\0\0\0\0' > "$corpus/riff"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd build/fuzz
./tests/palette_fuzzer palette-corpus -max_total_time="$seconds" -max_len=70000
