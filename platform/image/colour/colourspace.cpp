// Conversions between RGB and the kit's 8-bit colour spaces.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/image/colour/colourspace.h"
#include "platform/image/faceimage.h"

namespace colourspace {

namespace {

// Rounds half up and clamps to a byte: -3.2 gives 0, 254.6 gives 255, and 300 gives 255.
std::uint8_t Byte(double v)
{
    const double r = std::floor(v + 0.5);
    return static_cast<std::uint8_t>(r <= 0 ? 0 : r >= 255 ? 255 : r);
}

using Matrix = std::array<double, 9>;

// Inverts a row-major 3 x 3 matrix as its adjugate divided by the determinant.
Matrix Inverse(const Matrix& m)
{
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
            (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
            (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
}

// NTSC YIQ; I and Q are scaled by 127 / their largest size so that they fit a byte around 128.
constexpr Matrix kYiq = {0.299, 0.587, 0.114, 0.595716, -0.274453, -0.321263, 0.211456, -0.522591, 0.311135};
// The largest I, reached by pure red, with green plus blue giving the same size negative, so I *
// 127 / kIMax lies within -127..127 around 128.
constexpr double kIMax = (0.595716) * 255.0;
// The largest Q, reached by red plus blue without green; green alone gives the same size with the
// opposite sign.
constexpr double kQMax = (0.211456 + 0.311135) * 255.0;
const Matrix kYiqInverse = Inverse(kYiq);

// sRGB to XYZ (D65) and the white point each component is scaled by.
constexpr Matrix kXyz = {0.4124564, 0.3575761, 0.1804375, 0.2126729, 0.7151522,
                         0.0721750, 0.0193339, 0.1191920, 0.9503041};
// Each row sum is the XYZ of RGB white, so dividing by it maps white to 1 in every component.
constexpr double kWhite[3] = {0.4124564 + 0.3575761 + 0.1804375, 0.2126729 + 0.7151522 + 0.0721750,
                              0.0193339 + 0.1191920 + 0.9503041};
const Matrix kXyzInverse = Inverse(kXyz);

// Built once on first use: the sRGB decoding from a byte to linear 0..1 for each of the 256
// values.
const std::array<double, 256>& LinearTable()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            t[v] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

// Clamps to 0..1, applies the sRGB encoding and scales the result to 0..255, ready for Byte.
double Compand(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return 255.0 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

}  // namespace

Triple RgbToHsl(int r, int g, int b)
{
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    // Lightness (max + min) / 2 on a 0..1 scale; greys return hue 0 and saturation 0.
    const double l = (mx + mn) / 510.0;
    if (mx == mn) return {0, 0, Byte(l * 255.0)};
    const double d = (mx - mn) / 255.0;
    const double s = l > 0.5 ? d / (2.0 - (mx + mn) / 255.0) : d / ((mx + mn) / 255.0);
    double h;  // in sixths of a turn
    // Red wins a tie with green, and green wins a tie with blue.
    if (mx == r) h = double(g - b) / (mx - mn);
    else if (mx == g) h = 2.0 + double(b - r) / (mx - mn);
    else h = 4.0 + double(r - g) / (mx - mn);
    if (h < 0) h += 6.0;
    // Scales six sixths to 256 steps and wraps 256 to 0: pure green, h = 2, gives 85.3, stored as
    // 85; pure blue, h = 4, gives 171.
    const int hue = static_cast<int>(std::floor(h * 256.0 / 6.0 + 0.5)) & 0xFF;
    return {static_cast<std::uint8_t>(hue), Byte(s * 255.0), Byte(l * 255.0)};
}

Triple HslToRgb(int hue, int sat, int light)
{
    const double s = sat / 255.0;
    const double l = light / 255.0;
    // c is the chroma, x the middle component and m the offset added to all three.
    const double c = (1.0 - std::fabs(2.0 * l - 1.0)) * s;
    const double h = hue * 6.0 / 256.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    const double m = l - c / 2.0;
    double r, g, b;
    // hue is at most 255, so h stays below 6 and the default branch covers the sixth from 5 up.
    switch (static_cast<int>(h)) {
    case 0: r = c, g = x, b = 0; break;
    case 1: r = x, g = c, b = 0; break;
    case 2: r = 0, g = c, b = x; break;
    case 3: r = 0, g = x, b = c; break;
    case 4: r = x, g = 0, b = c; break;
    default: r = c, g = 0, b = x; break;
    }
    return {Byte((r + m) * 255.0), Byte((g + m) * 255.0), Byte((b + m) * 255.0)};
}

Triple RgbToYuv(int r, int g, int b)
{
    // Full-range BT.601 luma with U and V centred on 128; any grey gives U = V = 128.
    return {Byte(0.299 * r + 0.587 * g + 0.114 * b), Byte(128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b),
            Byte(128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b)};
}

Triple YuvToRgb(int y, int u, int v)
{
    return {Byte(y + 1.402 * (v - 128)), Byte(y - 0.344136 * (u - 128) - 0.714136 * (v - 128)),
            Byte(y + 1.772 * (u - 128))};
}

Triple RgbToYiq(int r, int g, int b)
{
    const Matrix& m = kYiq;
    return {Byte(m[0] * r + m[1] * g + m[2] * b), Byte(128.0 + (m[3] * r + m[4] * g + m[5] * b) * 127.0 / kIMax),
            Byte(128.0 + (m[6] * r + m[7] * g + m[8] * b) * 127.0 / kQMax)};
}

Triple YiqToRgb(int y, int i, int q)
{
    const Matrix& m = kYiqInverse;
    const double in[3] = {double(y), (i - 128) * kIMax / 127.0, (q - 128) * kQMax / 127.0};
    return {Byte(m[0] * in[0] + m[1] * in[1] + m[2] * in[2]), Byte(m[3] * in[0] + m[4] * in[1] + m[5] * in[2]),
            Byte(m[6] * in[0] + m[7] * in[1] + m[8] * in[2])};
}

Triple RgbToXyz(int r, int g, int b)
{
    const auto& lin = LinearTable();
    // Decodes sRGB to linear light, converts to XYZ, divides by white and re-encodes each
    // component with the sRGB curve; white 255, 255, 255 gives 1 in each component and so 255.
    const double in[3] = {lin[r], lin[g], lin[b]};
    const Matrix& m = kXyz;
    Triple out;
    for (int k = 0; k < 3; ++k)
        out[k] = Byte(Compand((m[3 * k] * in[0] + m[3 * k + 1] * in[1] + m[3 * k + 2] * in[2]) / kWhite[k]));
    return out;
}

Triple XyzToRgb(int x, int y, int z)
{
    const auto& lin = LinearTable();
    // The stored components are decoded with the same table and scaled back by white before the
    // inverse matrix.
    const double in[3] = {lin[x] * kWhite[0], lin[y] * kWhite[1], lin[z] * kWhite[2]};
    const Matrix& m = kXyzInverse;
    Triple out;
    for (int k = 0; k < 3; ++k) out[k] = Byte(Compand(m[3 * k] * in[0] + m[3 * k + 1] * in[1] + m[3 * k + 2] * in[2]));
    return out;
}

std::array<std::uint8_t, 4> RgbToCmyk(int r, int g, int b)
{
    const int k = 255 - std::max({r, g, b});
    // Black returns early, since 255 - k would be zero below.
    if (k == 255) return {0, 0, 0, 255};
    // Each of C, M and Y is stretched by 255 / (255 - k): orange 255, 128, 0 has k 0 and gives C
    // 0, M 127, Y 255.
    auto part = [k](int v) { return Byte((255.0 - v - k) * 255.0 / (255 - k)); };
    return {part(r), part(g), part(b), static_cast<std::uint8_t>(k)};
}

Converter ToSpace(long space)
{
    switch (space) {
    // A captureless lambda converts to the plain function pointer Converter.
    case 0: return [](int r, int g, int b) { return Triple{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)}; };
    case 1: return RgbToHsl;
    case 2: return RgbToYuv;
    case 3: return RgbToYiq;
    case 4: return RgbToXyz;
    default: return nullptr;
    }
}

Converter FromSpace(long space)
{
    switch (space) {
    case 0: return [](int r, int g, int b) { return Triple{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)}; };
    case 1: return HslToRgb;
    case 2: return YuvToRgb;
    case 3: return YiqToRgb;
    case 4: return XyzToRgb;
    default: return nullptr;
    }
}

}  // namespace colourspace

namespace {

RGBQUAD Pack(colourspace::Triple t, std::uint8_t reserved)
{
    return RGBQUAD{t[2], t[1], t[0], reserved};
}

}  // namespace

// The first, second and third components travel in rgbRed, rgbGreen and rgbBlue; rgbReserved
// passes through.
RGBQUAD CFaceImage::RGBtoHSL(RGBQUAD c) { return Pack(colourspace::RgbToHsl(c.rgbRed, c.rgbGreen, c.rgbBlue), c.rgbReserved); }
RGBQUAD CFaceImage::HSLtoRGB(RGBQUAD c) { return Pack(colourspace::HslToRgb(c.rgbRed, c.rgbGreen, c.rgbBlue), c.rgbReserved); }
RGBQUAD CFaceImage::RGBtoYUV(RGBQUAD c) { return Pack(colourspace::RgbToYuv(c.rgbRed, c.rgbGreen, c.rgbBlue), c.rgbReserved); }
RGBQUAD CFaceImage::YUVtoRGB(RGBQUAD c) { return Pack(colourspace::YuvToRgb(c.rgbRed, c.rgbGreen, c.rgbBlue), c.rgbReserved); }
RGBQUAD CFaceImage::RGBtoYIQ(RGBQUAD c) { return Pack(colourspace::RgbToYiq(c.rgbRed, c.rgbGreen, c.rgbBlue), c.rgbReserved); }
RGBQUAD CFaceImage::YIQtoRGB(RGBQUAD c) { return Pack(colourspace::YiqToRgb(c.rgbRed, c.rgbGreen, c.rgbBlue), c.rgbReserved); }
RGBQUAD CFaceImage::RGBtoXYZ(RGBQUAD c) { return Pack(colourspace::RgbToXyz(c.rgbRed, c.rgbGreen, c.rgbBlue), c.rgbReserved); }
RGBQUAD CFaceImage::XYZtoRGB(RGBQUAD c) { return Pack(colourspace::XyzToRgb(c.rgbRed, c.rgbGreen, c.rgbBlue), c.rgbReserved); }

RGBQUAD CFaceImage::RGBtoCMYK(RGBQUAD c)
{
    const auto cmyk = colourspace::RgbToCmyk(c.rgbRed, c.rgbGreen, c.rgbBlue);
    // C, M and Y go to rgbRed, rgbGreen and rgbBlue and K goes to rgbReserved, so the input's
    // reserved byte is not kept.
    return RGBQUAD{cmyk[2], cmyk[1], cmyk[0], cmyk[3]};
}
