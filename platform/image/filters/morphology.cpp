// Erode, Dilate, Edge and Contour: minima and maxima over square windows,
// first down the window's rows, then across its columns.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/image/channelview.h"
#include "platform/image/faceimage.h"
#include "platform/image/filters/windowsize.h"

namespace {

// Selects what WindowRows writes for each byte: the window minimum (Erode), the maximum (Dilate),
// maximum minus minimum (Edge), or the contour value.
enum Output { kMin, kMax, kRange, kContour };

// For each output row from begin up to end, first takes the per-byte minimum and maximum down the
// rows y - radius to y + radius into lo and hi. It then takes them across side pixels of lo and
// hi, stepping c bytes so each channel only meets its own channel.
template <int Out>
void WindowRows(const ChannelSource& src, CFaceImage& out, int radius, int begin, int end)
{
    const int c = src.Channels();
    const int n = src.Width() * c;
    const int side = 2 * radius + 1;
    // The padded row has radius pixels of extra bytes on each side, so the pass across reads bytes
    // k to k + 2*radius*c and never leaves the row. For example, radius 1 with c = 3 gives side 3,
    // and byte k reads bytes k, k+3 and k+6.
    const std::size_t padded = static_cast<std::size_t>(n) + 2 * static_cast<std::size_t>(radius) * c;
    std::vector<std::uint8_t> row(padded), lo(padded), hi(padded);
    for (int y = begin; y < end; ++y) {
        PaddedRow(src, y - radius, radius, lo.data());
        // The window's first row starts both the minimum and the maximum, so hi must begin as a
        // copy of lo.
        std::copy(lo.begin(), lo.end(), hi.begin());
        for (int i = 1; i < side; ++i) {
            PaddedRow(src, y - radius + i, radius, row.data());
            // The padding bytes are reduced too, because the pass across reads them for the pixels
            // near the side edges.
            for (std::size_t k = 0; k < padded; ++k) {
                lo[k] = std::min(lo[k], row[k]);
                hi[k] = std::max(hi[k], row[k]);
            }
        }
        std::uint8_t* d = out.GetBits(y);
        const std::uint8_t* here = src.Row(y);
        for (int k = 0; k < n; ++k) {
            std::uint8_t mn = lo[k], mx = hi[k];
            for (int j = 1; j < side; ++j) {
                mn = std::min(mn, lo[k + j * c]);
                mx = std::max(mx, hi[k + j * c]);
            }
            // Out is a template argument, so each instantiation keeps only one case.
            switch (Out) {
            case kMin: d[k] = mn; break;
            case kMax: d[k] = mx; break;
            // mx is never below mn, so the difference stays within 0 to 255.
            case kRange: d[k] = static_cast<std::uint8_t>(mx - mn); break;
            // Takes 255 minus how far the centre byte lies above the window minimum, so flat areas
            // come out 255. For example, here 200 and mn 50 give 105.
            default: d[k] = static_cast<std::uint8_t>(255 - (here[k] - mn)); break;
            }
        }
    }
}

}  // namespace

bool CFaceImage::Erode(int size)
{
    if (!RequireValid("Erode")) return false;
    // WindowRadius gives -1 after refusing the size, and && then skips FilterRows. An even size
    // widens by one: size 4 gives radius 2, a 5×5 window.
    const int radius = WindowRadius(*this, "Erode", size);
    return radius >= 0 && FilterRows("Erode", [radius](const ChannelSource& s, CFaceImage& o, int b, int e) {
               WindowRows<kMin>(s, o, radius, b, e);
           });
}

bool CFaceImage::Dilate(int size)
{
    if (!RequireValid("Dilate")) return false;
    const int radius = WindowRadius(*this, "Dilate", size);
    return radius >= 0 && FilterRows("Dilate", [radius](const ChannelSource& s, CFaceImage& o, int b, int e) {
               WindowRows<kMax>(s, o, radius, b, e);
           });
}

bool CFaceImage::Edge(int size)
{
    if (!RequireValid("Edge")) return false;
    const int radius = WindowRadius(*this, "Edge", size);
    return radius >= 0 && FilterRows("Edge", [radius](const ChannelSource& s, CFaceImage& o, int b, int e) {
               WindowRows<kRange>(s, o, radius, b, e);
           });
}

bool CFaceImage::Contour()
{
    if (!RequireValid("Contour")) return false;
    // Contour always uses a 3×3 window (radius 1).
    return FilterRows("Contour",
                      [](const ChannelSource& s, CFaceImage& o, int b, int e) { WindowRows<kContour>(s, o, 1, b, e); });
}
