// Small pictures with known pixels for the imaging kit tests.
#pragma once

#include <cmath>
#include <string>

#include "platform/image/faceimage.h"

// A 24-bit picture whose colour encodes the position: red = x * 7, green = y * 11, blue = x ^ y.
inline CFaceImage MakeGradient(int w, int h)
{
    // RGBQUAD lists blue, green, red. The casts wrap, so green wraps from y = 24 and red from x =
    // 37. Pixel (3, 2) is blue 1, green 22, red 21.
    CFaceImage image;
    image.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixelColor(x, y,
                                RGBQUAD{static_cast<std::uint8_t>((x ^ y) & 0xFF), static_cast<std::uint8_t>(y * 11),
                                        static_cast<std::uint8_t>(x * 7), 0});
    return image;
}

// A palette picture of that depth whose index is (x + 2y) mod 2^bpp and
// whose palette holds distinct colours.
inline CFaceImage MakeIndexed(int w, int h, int bpp)
{
    CFaceImage image;
    image.Create(w, h, bpp);
    // bpp must be at least 1, or n - 1 is zero. Entry i has blue i x 255 / (n - 1), red 255 minus
    // that, and green i x 37 wrapped; for bpp 4, entry 5 is blue 85, green 185, red 170.
    const int n = 1 << bpp;
    for (int i = 0; i < n; ++i)
        image.SetPaletteColor(static_cast<std::uint8_t>(i),
                              RGBQUAD{static_cast<std::uint8_t>(i * 255 / (n - 1)), static_cast<std::uint8_t>(i * 37),
                                      static_cast<std::uint8_t>(255 - i * 255 / (n - 1)), 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetPixelIndex(x, y, static_cast<std::uint8_t>((x + 2 * y) % n));
    return image;
}

// Compares colours, not depths or indices, so a palette picture equals a 24-bit one with the same
// colours; where receives the first differing pixel in row order.
inline bool SamePixels(const CFaceImage& a, const CFaceImage& b, std::string* where = nullptr)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) {
        if (where) *where = "size differs";
        return false;
    }
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const RGBQUAD p = a.GetPixelColor(x, y, false);
            const RGBQUAD q = b.GetPixelColor(x, y, false);
            if (!(p == q)) {
                if (where) *where = "pixel " + std::to_string(x) + "," + std::to_string(y);
                return false;
            }
        }
    return true;
}

// b is read at a's dimensions, so it must be at least that large. The mean squared error over
// three channels gives 10 log10(255^2 / mse): an error of 1 everywhere gives about 48.1 dB, and
// identical pictures get 99 instead of infinity.
inline double Psnr(const CFaceImage& a, const CFaceImage& b)
{
    double sum = 0;
    const int w = a.GetWidth(), h = a.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBQUAD p = a.GetPixelColor(x, y, false), q = b.GetPixelColor(x, y, false);
            const double d[3] = {double(p.rgbRed) - q.rgbRed, double(p.rgbGreen) - q.rgbGreen,
                                 double(p.rgbBlue) - q.rgbBlue};
            sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    const double mse = sum / (3.0 * w * h);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// A smooth colour picture, like a photograph's large areas (for lossy codecs).
inline CFaceImage MakeSmooth(int w, int h)
{
    // Blue swings about 68..188 on a sine, while green and red ramp from 0 towards 255 with y and
    // x; w and h must not be 0.
    CFaceImage image;
    image.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixelColor(x, y,
                                RGBQUAD{static_cast<std::uint8_t>(128 + 60 * std::sin(x * 0.05 + y * 0.03)),
                                        static_cast<std::uint8_t>(y * 255 / h), static_cast<std::uint8_t>(x * 255 / w),
                                        0});
    return image;
}
