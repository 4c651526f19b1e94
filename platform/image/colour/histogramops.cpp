// The histogram operations: stretch, equalise, normalise, log and root curves.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/image/colour/channelcounts.h"
#include "platform/image/faceimage.h"

namespace {

using Table = std::uint8_t[256];

void Identity(Table t)
{
    for (int v = 0; v < 256; ++v) t[v] = static_cast<std::uint8_t>(v);
}

// Linear map of lo..hi onto 0..255 (identity when the range is empty).
void Stretch(Table t, int lo, int hi)
{
    // An empty range, such as a channel with a single value, would divide by zero.
    if (hi <= lo) return Identity(t);
    for (int v = 0; v < 256; ++v) {
        // With lo = 50 and hi = 200, v = 125 gives 75 * 255 / 150 = 127.5, which rounds to 128.
        // Values below 50 clamp to 0 and values above 200 clamp to 255.
        const long out = std::lround((v - lo) * 255.0 / (hi - lo));
        t[v] = static_cast<std::uint8_t>(std::clamp(out, 0L, 255L));
    }
}

// Lowest and highest value whose count is not zero, skipping `skip` pixels at each end.
void Range(const std::uint64_t* count, std::uint64_t skip, int& lo, int& hi)
{
    std::uint64_t sum = 0;
    // lo is the first value at which the running count exceeds skip. If it never does, the loop
    // ends with lo = 255.
    for (lo = 0; lo < 255; ++lo) {
        sum += count[lo];
        if (sum > skip) break;
    }
    sum = 0;
    // This is the mirror scan from the top. hi ends at 0 if the count never exceeds skip.
    for (hi = 255; hi > 0; --hi) {
        sum += count[hi];
        if (sum > skip) break;
    }
}

// Each value maps to its cumulative count, less the count of the lowest occupied value. That value
// lands on 0 and the highest on 255. With 100 pixels, 20 of them at value 20 and none below, v =
// 20 maps to 0 and the last occupied value to 80 * 255 / 80 = 255. If every pixel has the same
// value, pixels <= base and the table is left as the identity.
void Equalize(Table t, const std::uint64_t* count, std::uint64_t pixels)
{
    int first = 0;
    while (first < 255 && count[first] == 0) ++first;
    const std::uint64_t base = count[first];
    if (pixels <= base) return Identity(t);
    std::uint64_t cdf = 0;
    for (int v = 0; v < 256; ++v) {
        cdf += count[v];
        const double out = v < first ? 0.0 : double(cdf - base) * 255.0 / double(pixels - base);
        t[v] = static_cast<std::uint8_t>(std::lround(out));
    }
}

// t[v] = round(255 * curve(v, m)), m the largest channel value of the
// picture; the identity when the picture is black.
template <typename Curve>
bool CurveOfLargest(CFaceImage& image, const char* operation, Table t, Curve curve)
{
    if (!image.IsValid()) {
        image.SetLastError((std::string(operation) + ": no picture").c_str());
        return false;
    }
    ChannelCounts c;
    if (!CountChannels(image, c)) return false;
    // m is the largest value that occurs in any of the first three count sets. It stops at 0 for
    // an all-zero picture.
    int m = 255;
    while (m > 0 && !c.count[0][m] && !c.count[1][m] && !c.count[2][m]) --m;
    if (m == 0) Identity(t);
    else
        for (int v = 0; v < 256; ++v)
            t[v] = static_cast<std::uint8_t>(std::min(255L, std::lround(255.0 * curve(v, m))));
    return true;
}

}  // namespace

// Method 1 stretches each of the three channels over its own range. Methods 0 and 2 build one
// table from c.count[3] and use it for all three, so the channels keep their relative levels.
bool CFaceImage::HistogramStretch(long method)
{
    if (!RequireValid("HistogramStretch")) return false;
    if (method < 0 || method > 2) {
        SetLastError("HistogramStretch: unknown method");
        return false;
    }
    ChannelCounts c;
    if (!CountChannels(*this, c)) return false;
    Table t[3];
    int lo, hi;
    if (method == 1) {
        for (int k = 0; k < 3; ++k) {
            Range(c.count[k], 0, lo, hi);
            Stretch(t[k], lo, hi);
        }
    } else {
        // Method 2 ignores 0.5 % of the pixels at each end. With 10000 pixels, the 50 darkest and
        // the 50 brightest do not widen the range.
        Range(c.count[3], method == 2 ? c.pixels / 200 : 0, lo, hi);
        Stretch(t[0], lo, hi);
        std::copy(t[0], t[0] + 256, t[1]);
        std::copy(t[0], t[0] + 256, t[2]);
    }
    return MapChannels("HistogramStretch", t[0], t[1], t[2]);
}

bool CFaceImage::HistogramEqualize()
{
    if (!RequireValid("HistogramEqualize")) return false;
    ChannelCounts c;
    if (!CountChannels(*this, c, true)) return false;
    Table t;
    // One table from c.count[3] drives every channel, unlike HistogramNormalize, which equalises
    // each channel on its own counts.
    Equalize(t, c.count[3], c.pixels);
    return MapChannels("HistogramEqualize", t, t, t);
}

bool CFaceImage::HistogramNormalize()
{
    if (!RequireValid("HistogramNormalize")) return false;
    ChannelCounts c;
    if (!CountChannels(*this, c)) return false;
    Table t[3];
    for (int k = 0; k < 3; ++k) Equalize(t[k], c.count[k], c.pixels);
    return MapChannels("HistogramNormalize", t[0], t[1], t[2]);
}

bool CFaceImage::HistogramLog()
{
    Table t;
    // With m = 255, v = 15 gives log(16) / log(256) = 0.5, which maps to 128. Dark values are
    // spread out and bright ones compressed.
    return CurveOfLargest(*this, "HistogramLog", t, [](int v, int m) { return std::log1p(v) / std::log1p(m); }) &&
           MapChannels("HistogramLog", t, t, t);
}

bool CFaceImage::HistogramRoot()
{
    Table t;
    return CurveOfLargest(*this, "HistogramRoot", t, [](int v, int m) { return std::sqrt(double(v) / m); }) &&
           MapChannels("HistogramRoot", t, t, t);
}
