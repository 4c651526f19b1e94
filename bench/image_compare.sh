#!/usr/bin/env bash
# Times Debian's djpeg/cjpeg (libjpeg-turbo-progs) and ImageMagick's convert on
# the 12-megapixel files that image_bench leaves in $TMPDIR/orvane-bench, for
# comparison with the kit's figures. Prints the best of N runs in ms.
# Usage: bench/image_compare.sh [runs, default 5]   (run image_bench first)
set -euo pipefail
runs=${1:-5}
dir="${TMPDIR:-/tmp}/orvane-bench"
[ -f "$dir/bench12mp.bmp" ] || { echo "run build/test/bench/image_bench first" >&2; exit 1; }

best() {
  local best=""
  for _ in $(seq "$runs"); do
    local start end ms
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

bmp_read=$(best convert "$dir/bench12mp.bmp" null:)
printf '%-44s %6s ms\n' \
  "djpeg decode (to /dev/null)" "$(best djpeg -outfile /dev/null "$dir/bench12mp.jpg")" \
  "cjpeg -quality 90 encode (from BMP)" "$(best cjpeg -quality 90 -outfile /dev/null "$dir/bench12mp.bmp")" \
  "convert JPEG decode (null:)" "$(best convert "$dir/bench12mp.jpg" null:)" \
  "convert PNG decode (null:)" "$(best convert "$dir/bench12mp.png" null:)" \
  "convert BMP read alone" "$bmp_read" \
  "convert BMP -> JPEG q90 (includes BMP read)" "$(best convert "$dir/bench12mp.bmp" -quality 90 jpg:/dev/null)" \
  "convert BMP -> PNG (includes BMP read)" "$(best convert "$dir/bench12mp.bmp" png:/dev/null)" \
  "convert -resize 50% (includes BMP read)" "$(best convert "$dir/bench12mp.bmp" -resize 50% null:)" \
  "convert -resize 50%, one thread" "$(best convert -limit thread 1 "$dir/bench12mp.bmp" -resize 50% null:)"

# Single-threaded ImageMagick for the kit's per-pixel, split and FFT cases:
# wall and CPU (user + system) time, best of N; subtract the read-alone line
# of the same file. -fft pads to a 4000 x 4000 square. On a busy machine
# compare CPU times with image_bench's CPU column (all threads).
cpu_best() {
  local best="" wall="" TIMEFORMAT='%R %U %S'
  for _ in $(seq "$runs"); do
    local r
    r=$( { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{printf "%d %d", $1 * 1000, ($2 + $3) * 1000}')
    local w=${r% *} c=${r#* }
    if [ -z "$best" ] || [ "$c" -lt "$best" ]; then best=$c; fi
    if [ -z "$wall" ] || [ "$w" -lt "$wall" ]; then wall=$w; fi
  done
  echo "$wall ms wall, $best ms CPU"
}
one() { cpu_best convert -limit thread 1 "$@" null:; }
printf '%-40s %s\n' \
  "BMP read alone, one thread" "$(one "$dir/bench12mp.bmp")" \
  "-equalize, one thread" "$(one "$dir/bench12mp.bmp" -equalize)" \
  "-negate, one thread" "$(one "$dir/bench12mp.bmp" -negate)" \
  "-separate, one thread" "$(one "$dir/bench12mp.bmp" -separate)" \
  "grey BMP read alone, one thread" "$(one "$dir/bench12mp-grey.bmp")" \
  "grey -fft, one thread" "$(one "$dir/bench12mp-grey.bmp" -fft)"

# Geometry and neighbourhood filters (compare with image_bench's BM_FilterBlur3x3 ...
# BM_Resample2DoubleBicubic, argument /1 = one thread); subtract the read-alone line.
printf '%-40s %s\n' \
  "-morphology Convolve 3x3 blur, one thread" "$(one "$dir/bench12mp.bmp" -morphology Convolve '3x3: 1,1,1 1,1,1 1,1,1')" \
  "-morphology Convolve 5x5 Gauss, one thread" \
    "$(one "$dir/bench12mp.bmp" -morphology Convolve '5x5: 0,1,2,1,0 1,3,4,3,1 2,4,8,4,2 1,3,4,3,1 0,1,2,1,0')" \
  "-statistic Median 3x3, one thread" "$(one "$dir/bench12mp.bmp" -statistic Median 3x3)" \
  "-rotate 12.345, one thread" "$(one "$dir/bench12mp.bmp" -rotate 12.345)" \
  "-resize 200%, one thread" "$(one "$dir/bench12mp.bmp" -resize 200%)"
