// The kit's colour-space conversions on plain components (first, second,
// third), shared by the split, combine, colourise and repair operations.
// CFaceImage's RGBtoHSL and its sisters wrap them; faceimage.h tells the scales.
#pragma once

#include <array>
#include <cstdint>

namespace colourspace {

using Triple = std::array<std::uint8_t, 3>;
using Converter = Triple (*)(int, int, int);

Triple RgbToHsl(int r, int g, int b);
Triple HslToRgb(int hue, int sat, int light);
Triple RgbToYuv(int r, int g, int b);
Triple YuvToRgb(int y, int u, int v);
Triple RgbToYiq(int r, int g, int b);
Triple YiqToRgb(int y, int i, int q);
Triple RgbToXyz(int r, int g, int b);
Triple XyzToRgb(int x, int y, int z);
// C, M, Y, K.
std::array<std::uint8_t, 4> RgbToCmyk(int r, int g, int b);

// RGB to the space (0 RGB, 1 HSL, 2 YUV, 3 YIQ, 4 XYZ) and back; null for another number.
Converter ToSpace(long space);
Converter FromSpace(long space);

}  // namespace colourspace
