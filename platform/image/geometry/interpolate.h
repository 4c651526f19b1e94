// The one interpolation core: kernel taps along an axis, the overflow rule
// for taps outside the picture, and a sample at a real position. Operations
// inline it into their loops; GetPixelColorInterpolated calls it once.
//
// Positions are in pixel units with pixel centres on integers, rows from the
// bottom. Methods: 1 nearest, 2 bilinear, 3 cubic B-spline, 4 bicubic
// (Catmull-Rom), 5 bicubic 2 (Mitchell-Netravali, B = C = 1/3), 6 Lanczos
// (3 lobes), 8 Hermite (cubic, 2 taps). Overflow: 2 background colour,
// 3 transparent (the edge pixel's colour with alpha 0), 4 wrap, 5 repeat
// the edge, 6 mirror at the edge.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/base/colour.h"
#include "platform/image/pixelrow.h"

namespace interp {

enum Method { kNearest = 1, kBilinear = 2, kBSpline = 3, kBicubic = 4, kBicubic2 = 5, kLanczos = 6, kHermite = 8 };
enum Overflow { kBackground = 2, kTransparent = 3, kWrap = 4, kRepeat = 5, kMirror = 6 };

inline bool ValidMethod(int m)
{
    return (m >= kNearest && m <= kLanczos) || m == kHermite;
}
inline bool ValidOverflow(int o)
{
    return o >= kBackground && o <= kMirror;
}

constexpr int kMaxTaps = 6;

// The background when the caller names none: opaque white.
constexpr RGBQUAD kWhite{255, 255, 255, 255};

constexpr int TapCount(int method)
{
    return method == kNearest ? 1 : method == kBilinear || method == kHermite ? 2 : method == kLanczos ? 6 : 4;
}

// Taps of one axis: index (or -1 for the background colour), weight, and
// whether the tap lies outside the picture (its alpha then counts as 0 under
// the transparent rule).
struct Taps {
    int index[kMaxTaps];
    float weight[kMaxTaps];
    bool outside[kMaxTaps];
    bool anyOutside;
};

// Mitchell-Netravali family at distance x (B-spline B=1 C=0, Catmull-Rom
// B=0 C=1/2, Mitchell B=C=1/3, Hermite B=C=0).
inline double Cubic(double x, double b, double c)
{
    x = std::fabs(x);
    if (x < 1) return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
    if (x < 2) return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
    return 0;
}

// Weights of the taps first .. first + count - 1 for the fraction t of a
// position past its floor, normalised to sum 1.
template <int M>
inline void Weights(double t, double* w)
{
    switch (M) {
    case kNearest: w[0] = 1; return;
    case kBilinear: w[0] = 1 - t; w[1] = t; return;
    case kHermite: w[0] = Cubic(t, 0, 0); w[1] = Cubic(1 - t, 0, 0); return;
    case kLanczos: {
        // sin(pi (t - k)) = (-1)^k sin(pi t); sin(pi (t - k) / 3) by the angle sum.
        constexpr double kPi = 3.14159265358979323846;
        const double s = std::sin(kPi * t);
        const double s3 = std::sin(kPi * t / 3), c3 = std::cos(kPi * t / 3);
        static const double sinK3[6] = {-0.86602540378443865, -0.86602540378443865, 0, 0.86602540378443865,
                                        0.86602540378443865, 0};  // sin(pi k / 3), k = -2 .. 3
        static const double cosK3[6] = {-0.5, 0.5, 1, 0.5, -0.5, -1};
        double sum = 0;
        for (int i = 0; i < 6; ++i) {
            const int k = i - 2;
            const double d = t - k;
            if (d == 0) {
                w[i] = 1;
            } else {
                const double sd = (k % 2 == 0 ? s : -s);
                const double sd3 = s3 * cosK3[i] - c3 * sinK3[i];
                w[i] = 3 * sd * sd3 / (kPi * kPi * d * d);
            }
            sum += w[i];
        }
        for (int i = 0; i < 6; ++i) w[i] /= sum;
        return;
    }
    default: {
        const double b = M == kBSpline ? 1.0 : M == kBicubic2 ? 1.0 / 3 : 0.0;
        const double c = M == kBSpline ? 0.0 : M == kBicubic2 ? 1.0 / 3 : 0.5;
        for (int i = 0; i < 4; ++i) w[i] = Cubic(t - (i - 1), b, c);
        return;
    }
    }
}

// Where tap index i of an axis of size n reads under the overflow rule.
inline int MapIndex(int i, int n, int overflow, bool& outside)
{
    outside = i < 0 || i >= n;
    if (!outside) return i;
    switch (overflow) {
    case kWrap: return ((i % n) + n) % n;
    case kMirror: {
        const int m = ((i % (2 * n)) + 2 * n) % (2 * n);
        return m < n ? m : 2 * n - 1 - m;
    }
    case kBackground: return -1;
    default: return std::clamp(i, 0, n - 1);  // repeat, and transparent's colour
    }
}

// Taps of method M at position pos on an axis of n pixels. Far or undefined
// positions are first brought near the picture so every index fits an int.
template <int M>
inline void AxisTaps(double pos, int n, int overflow, Taps& taps)
{
    constexpr int kCount = TapCount(M);
    const double margin = 8;
    if (!(pos >= -margin && pos <= n + margin)) {
        const bool periodic = overflow == kWrap || overflow == kMirror;
        if (!std::isfinite(pos)) pos = -2 * margin;
        else if (periodic) pos = std::fmod(pos, overflow == kWrap ? double(n) : 2.0 * n);
        else pos = std::clamp(pos, -2 * margin, n + 2 * margin);  // every tap outside, or on the edge
        if (periodic && pos < -margin) pos += overflow == kWrap ? double(n) : 2.0 * n;
    }
    double w[kMaxTaps];
    int first;
    if (M == kNearest) {
        first = static_cast<int>(std::floor(pos + 0.5));
        w[0] = 1;
    } else {
        const double base = std::floor(pos);
        Weights<M>(pos - base, w);
        first = static_cast<int>(base) - (kCount == 6 ? 2 : kCount == 4 ? 1 : 0);
    }
    taps.anyOutside = first < 0 || first + kCount > n;
    for (int k = 0; k < kCount; ++k) {
        taps.weight[k] = static_cast<float>(w[k]);
        if (taps.anyOutside) taps.index[k] = MapIndex(first + k, n, overflow, taps.outside[k]);
        else {
            taps.index[k] = first + k;
            taps.outside[k] = false;
        }
    }
}

// The pixels of a picture in channel form: C bytes a pixel (1 grey or 3
// blue-green-red) and an optional alpha plane (null = opaque).
template <int C>
struct BytePixels {
    static constexpr int kChannels = C;
    const std::uint8_t* bits;
    std::ptrdiff_t stride;
    const std::uint8_t* alpha;  // width bytes a row
    int width;
    inline void Add(int x, int y, float w, float* acc, bool withAlpha) const
    {
        const std::uint8_t* p = bits + y * stride + x * C;
        for (int c = 0; c < C; ++c) acc[c] += w * p[c];
        if (withAlpha) acc[C] += w * (alpha ? alpha[static_cast<std::ptrdiff_t>(y) * width + x] : 255);
    }
};

// Palette pictures read through their palette (blue, green, red).
struct PalettePixels {
    static constexpr int kChannels = 3;
    const std::uint8_t* bits;
    std::ptrdiff_t stride;
    const std::uint8_t* alpha;
    int width;
    int bpp;
    const std::uint8_t* palette;  // 4 bytes an entry
    inline void Add(int x, int y, float w, float* acc, bool withAlpha) const
    {
        const std::uint8_t* q = palette + 4 * RowIndex(bits + y * stride, bpp, x);
        for (int c = 0; c < 3; ++c) acc[c] += w * q[c];
        if (withAlpha) acc[3] += w * (alpha ? alpha[static_cast<std::ptrdiff_t>(y) * width + x] : 255);
    }
};

// acc (channels, then alpha when withAlpha) = the weighted sum of the
// pixels around (x, y). background holds the channels and alpha of the
// background colour.
template <int M, class Pixels>
inline void Sample(const Pixels& px, int w, int h, int overflow, const float* background, bool withAlpha, double x,
                   double y, float* acc)
{
    constexpr int C = Pixels::kChannels;
    constexpr int kCount = TapCount(M);
    Taps tx, ty;
    AxisTaps<M>(x, w, overflow, tx);
    AxisTaps<M>(y, h, overflow, ty);
    for (int c = 0; c <= C; ++c) acc[c] = 0;
    const bool edge = tx.anyOutside || ty.anyOutside;
    for (int j = 0; j < kCount; ++j) {
        for (int i = 0; i < kCount; ++i) {
            const float wt = ty.weight[j] * tx.weight[i];
            if (!edge) {
                px.Add(tx.index[i], ty.index[j], wt, acc, withAlpha);
            } else if (tx.index[i] < 0 || ty.index[j] < 0) {
                for (int c = 0; c <= C; ++c) acc[c] += wt * background[c];
            } else if (overflow == kTransparent && (tx.outside[i] || ty.outside[j])) {
                px.Add(tx.index[i], ty.index[j], wt, acc, false);  // colour of the edge, alpha 0
            } else {
                px.Add(tx.index[i], ty.index[j], wt, acc, withAlpha);
            }
        }
    }
}

inline std::uint8_t ToByte(float v)
{
    return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : static_cast<int>(v + 0.5f));
}

}  // namespace interp

namespace interp {

// Calls f(std::integral_constant<int, M>) for the method M named at run time.
template <class F>
inline void WithMethod(int method, F&& f)
{
    switch (method) {
    case kNearest: f(std::integral_constant<int, kNearest>{}); break;
    case kBilinear: f(std::integral_constant<int, kBilinear>{}); break;
    case kBSpline: f(std::integral_constant<int, kBSpline>{}); break;
    case kBicubic: f(std::integral_constant<int, kBicubic>{}); break;
    case kBicubic2: f(std::integral_constant<int, kBicubic2>{}); break;
    case kLanczos: f(std::integral_constant<int, kLanczos>{}); break;
    default: f(std::integral_constant<int, kHermite>{}); break;
    }
}

}  // namespace interp
