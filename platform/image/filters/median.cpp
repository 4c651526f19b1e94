// Median: each channel becomes the median of its square window.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/image/channelview.h"
#include "platform/image/faceimage.h"
#include "platform/image/filters/windowsize.h"

namespace {

inline std::uint8_t Min(std::uint8_t a, std::uint8_t b) { return a < b ? a : b; }
inline std::uint8_t Max(std::uint8_t a, std::uint8_t b) { return a < b ? b : a; }
inline std::uint8_t Med3(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    return Max(Min(a, b), Min(Max(a, b), c));
}

// 3 x 3: sort each column of three once, then the median of nine is the
// median of (largest low, median of middles, smallest high) of three columns.
// Branch-free byte minima and maxima, so the compiler vectorises the rows.
void Median3Rows(const ChannelSource& src, CFaceImage& out, int begin, int end)
{
    const int c = src.Channels();
    const int n = src.Width() * c;
    const std::size_t padded = static_cast<std::size_t>(n) + 2 * c;
    std::vector<std::uint8_t> buf(padded * 6);
    std::uint8_t* above = &buf[0];
    std::uint8_t* here = &buf[padded];
    std::uint8_t* below = &buf[padded * 2];
    std::uint8_t* lo = &buf[padded * 3];
    std::uint8_t* mid = &buf[padded * 4];
    std::uint8_t* hi = &buf[padded * 5];
    for (int y = begin; y < end; ++y) {
        PaddedRow(src, y + 1, 1, above);
        PaddedRow(src, y, 1, here);
        PaddedRow(src, y - 1, 1, below);
        for (std::size_t k = 0; k < padded; ++k) {
            const std::uint8_t a = above[k], b = here[k], d = below[k];
            lo[k] = Min(Min(a, b), d);
            hi[k] = Max(Max(a, b), d);
            mid[k] = Med3(a, b, d);
        }
        std::uint8_t* dst = out.GetBits(y);
        for (int k = 0; k < n; ++k) {
            const std::size_t m = static_cast<std::size_t>(k) + c;
            const std::uint8_t low = Max(Max(lo[m - c], lo[m]), lo[m + c]);
            const std::uint8_t high = Min(Min(hi[m - c], hi[m]), hi[m + c]);
            dst[k] = Med3(low, Med3(mid[m - c], mid[m], mid[m + c]), high);
        }
    }
}

// Larger windows: a histogram per channel that slides along the row, with
// the median tracked as the count of values below it changes.
void MedianHistogramRows(const ChannelSource& src, CFaceImage& out, int radius, int begin, int end)
{
    const int c = src.Channels();
    const int w = src.Width();
    const int side = 2 * radius + 1;
    const int half = side * side / 2;  // rank of the median
    const std::size_t padded = static_cast<std::size_t>(w + 2 * radius) * c;
    std::vector<std::uint8_t> rows(padded * side);
    for (int y = begin; y < end; ++y) {
        for (int i = 0; i < side; ++i) PaddedRow(src, y - radius + i, radius, &rows[padded * i]);
        std::uint8_t* dst = out.GetBits(y);
        for (int ch = 0; ch < c; ++ch) {
            int hist[256] = {};
            // Padded column p holds picture column p - radius.
            auto column = [&](int p, int delta) {
                for (int i = 0; i < side; ++i) hist[rows[padded * i + static_cast<std::size_t>(p) * c + ch]] += delta;
            };
            for (int p = 0; p < side; ++p) column(p, 1);
            int median = 0, below = 0;  // below = count of values < median
            for (int x = 0; x < w; ++x) {
                if (x > 0) {
                    // Leaving and entering columns move the count below the median.
                    for (int i = 0; i < side; ++i) {
                        const std::uint8_t gone = rows[padded * i + static_cast<std::size_t>(x - 1) * c + ch];
                        const std::uint8_t come = rows[padded * i + static_cast<std::size_t>(x + side - 1) * c + ch];
                        --hist[gone];
                        ++hist[come];
                        below += (come < median) - (gone < median);
                    }
                }
                while (below > half) below -= hist[--median];
                while (below + hist[median] <= half) below += hist[median++];
                dst[x * c + ch] = static_cast<std::uint8_t>(median);
            }
        }
    }
}

}  // namespace

bool CFaceImage::Median(int size)
{
    if (!RequireValid("Median")) return false;
    const int radius = WindowRadius(*this, "Median", size);
    if (radius < 0) return false;
    return FilterRows("Median", [radius](const ChannelSource& src, CFaceImage& out, int begin, int end) {
        if (radius == 0) {
            for (int y = begin; y < end; ++y)
                std::memcpy(out.GetBits(y), src.Row(y), static_cast<std::size_t>(src.Width()) * src.Channels());
        } else if (radius == 1) {
            Median3Rows(src, out, begin, end);
        } else {
            MedianHistogramRows(src, out, radius, begin, end);
        }
    });
}
