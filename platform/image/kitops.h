// Helpers shared by the kit's operations (not installed for callers):
// argument checks, colour rows of any depth, and row bands over threads.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/image/faceimage.h"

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

// Threads worth starting for rows x pixelsPerRow pixels of work.
inline int BandCount(int rows, std::uint64_t pixelsPerRow)
{
    const std::uint64_t work = static_cast<std::uint64_t>(rows) * pixelsPerRow;
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t byWork = work / (256 * 1024) + 1;  // small pictures stay on one thread
    return static_cast<int>(std::min<std::uint64_t>({hw, byWork, static_cast<std::uint64_t>(rows), 16}));
}

// Runs band(index, begin, end) for `bands` consecutive bands of [0, rows),
// each on a thread of its own (the first on the calling thread). band must
// not throw.
template <typename BandFn>
void RunBands(int rows, int bands, const BandFn& band)
{
    auto run = [&](int b) {
        band(b, static_cast<int>(static_cast<std::int64_t>(rows) * b / bands),
             static_cast<int>(static_cast<std::int64_t>(rows) * (b + 1) / bands));
    };
    std::vector<std::thread> threads;
    try {
        threads.reserve(static_cast<std::size_t>(bands));
        for (int b = 1; b < bands; ++b) threads.emplace_back(run, b);
    } catch (...) {
        // No thread to spare: the remaining bands run here.
        for (int b = static_cast<int>(threads.size()) + 1; b < bands; ++b) run(b);
    }
    run(0);
    for (std::thread& t : threads) t.join();
}

// Runs row(y) for y in [0, rows) on row bands over several threads. Rows
// must be independent, so the result does not depend on the thread count.
// With scratchBytes, each band gets a buffer of its own: row(y, scratch).
// The first band reports progress; every band stops at the next row once the
// picture's cancel value is set. Returns false with "Operation cancelled"
// then, or "Not enough memory". row must not throw.
template <typename RowFn>
bool ForEachRow(CFaceImage& image, int rows, std::uint64_t pixelsPerRow, const RowFn& row, std::size_t scratchBytes = 0)
{
    const int bands = BandCount(rows, pixelsPerRow);
    std::vector<std::uint8_t> scratch;
    try {
        scratch.resize(scratchBytes * static_cast<std::size_t>(bands));
    } catch (const std::bad_alloc&) {
        image.SetLastError("Not enough memory");
        return false;
    }
    RunBands(rows, bands, [&](int band, int begin, int end) {
        std::uint8_t* own = scratch.data() + scratchBytes * static_cast<std::size_t>(band);
        for (int y = begin; y < end; ++y) {
            if (image.GetEscape() != 0) return;
            if constexpr (std::is_invocable_v<const RowFn&, int>) row(y);
            else row(y, own);
            if (band == 0) image.SetProgress(static_cast<long>(static_cast<std::int64_t>(y - begin + 1) * 100 /
                                                               std::max(1, end - begin)));
        }
    });
    if (image.GetEscape() != 0) {
        image.SetLastError("Operation cancelled");
        return false;
    }
    return true;
}

}  // namespace kitops
