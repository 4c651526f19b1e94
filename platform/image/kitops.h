// Helpers shared by the kit's operations (not installed for callers):
// argument checks, colour rows of any depth, and rows over the kit's row bands.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/rowbands.h"

namespace kitops {

// False with "<operation>: <what> out of range" unless v is finite and in [lo, hi].
// Checked before any conversion to an integer, so NaN and 1e30 never reach one.
inline bool CheckReal(CFaceImage& image, const char* operation, const char* what, double v, double lo, double hi)
{
    if (std::isfinite(v) && v >= lo && v <= hi) return true;
    image.SetLastError((std::string(operation) + ": " + what + " out of range").c_str());
    return false;
}

// False unless width and height are finite, at least 1 and their product within the pixel cap.
inline bool CheckSize(CFaceImage& image, const char* operation, double width, double height)
{
    const double cap = static_cast<double>(CFaceImage::kMaxPixels);
    if (std::isfinite(width) && std::isfinite(height) && width >= 1 && height >= 1 && width <= cap &&
        height <= cap && width * height <= cap)
        return true;
    image.SetLastError((std::string(operation) + ": size out of range").c_str());
    return false;
}

// Row y of any picture as blue-green-red bytes (3 per pixel); palette
// pictures resolve their indices.
inline void ReadRowBgr(const CFaceImage& image, int y, std::uint8_t* bgr)
{
    const std::uint8_t* s = image.GetBits(y);
    const int w = image.GetWidth();
    if (image.GetBpp() == 24) {
        std::copy(s, s + 3 * static_cast<std::size_t>(w), bgr);
        return;
    }
    const RGBQUAD* pal = image.GetPalette();
    for (int x = 0; x < w; ++x, bgr += 3) {
        const RGBQUAD q = pal[image.GetPixelIndex(x, y)];
        bgr[0] = q.rgbBlue;
        bgr[1] = q.rgbGreen;
        bgr[2] = q.rgbRed;
    }
}

// CFaceImage::GrayOf through tables of the three products: the same double
// sums in the same order, so the same result, without the multiplications.
struct GreyTables {
    double r[256], g[256], b[256];
    GreyTables()
    {
        for (int v = 0; v < 256; ++v) {
            r[v] = 0.299 * v;
            g[v] = 0.587 * v;
            b[v] = 0.114 * v;
        }
    }
    std::uint8_t operator()(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const
    {
        const long v = std::lround(r[red] + g[green] + b[blue]);
        return static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
};

inline const GreyTables& Grey()
{
    static const GreyTables tables;
    return tables;
}

// Row y of any picture as grey values: an 8-bit grey picture gives its
// indices, anything else the grey of each colour.
inline void ReadRowGrey(const CFaceImage& image, int y, std::uint8_t* grey, bool identityGrey)
{
    const std::uint8_t* s = image.GetBits(y);
    const int w = image.GetWidth();
    if (identityGrey) {
        std::copy(s, s + w, grey);
    } else if (image.GetBpp() == 24) {
        const GreyTables& g = Grey();
        for (int x = 0; x < w; ++x, s += 3) grey[x] = g(s[2], s[1], s[0]);
    } else {
        const RGBQUAD* pal = image.GetPalette();
        for (int x = 0; x < w; ++x) {
            const RGBQUAD q = pal[image.GetPixelIndex(x, y)];
            grey[x] = CFaceImage::GrayOf(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
    }
}

// out = a 24-bit copy of image with its alpha channel and selection (palette
// pictures are expanded). False with the reason on image.
inline bool CopyAs24(CFaceImage& image, CFaceImage& out)
{
    try {
        out.Copy(image);
        if (out.GetBpp() != 24 && !out.IncreaseBpp(24)) {
            image.SetLastError(out.GetLastError());
            return false;
        }
    } catch (const std::bad_alloc&) {
        image.SetLastError("Not enough memory");
        return false;
    }
    return true;
}

// Runs row(y) for y in [0, rows) on the kit's row bands (RunRowBands). Rows
// must be independent, so the result does not depend on the thread count.
// With scratchBytes, each chunk of rows gets a zeroed buffer of its own:
// row(y, scratch). Returns false with "Operation cancelled" or "Not enough
// memory" as the picture's last error. row must not throw but on allocation.
template <typename RowFn>
bool ForEachRow(CFaceImage& image, int rows, std::uint64_t pixelsPerRow, const RowFn& row, std::size_t scratchBytes = 0)
{
    return RunRowBands(image, rows, static_cast<std::int64_t>(pixelsPerRow), [&](int begin, int end) {
        if constexpr (std::is_invocable_v<const RowFn&, int>) {
            for (int y = begin; y < end; ++y) row(y);
        } else {
            std::vector<std::uint8_t> scratch(scratchBytes);
            for (int y = begin; y < end; ++y) row(y, scratch.data());
        }
    });
}

}  // namespace kitops
