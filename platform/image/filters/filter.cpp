// Filter: a kernel of integer weights over each pixel's window.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/image/argcheck.h"
#include "platform/image/channelview.h"
#include "platform/image/faceimage.h"

namespace {

// CheckInt rejects kernel sides outside 1..99.
constexpr int kMaxKernelSize = 99;
constexpr std::int64_t kMaxWeightSum = std::int64_t(1) << 23;  // keeps 255 x sum inside 32 bits
// Largest lookup table; with a larger span each pixel is finished by division instead.
constexpr std::int64_t kMaxTableSize = std::int64_t(1) << 20;

// sum / divisor rounded to the nearest integer, halves away from zero.
std::int64_t RoundedQuotient(std::int64_t sum, std::int64_t divisor)
{
    if (divisor < 0) {
        sum = -sum;
        divisor = -divisor;
    }
    return sum >= 0 ? (2 * sum + divisor) / (2 * divisor) : -((-2 * sum + divisor) / (2 * divisor));
}

// Example: sum 510, divisor 4, offset 0 gives (1020+4)/8 = 128, as 127.5 rounds up; the result is
// clamped to 0..255.
std::uint8_t Finish(std::int64_t sum, std::int64_t divisor, std::int64_t offset)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(RoundedQuotient(sum, divisor) + offset, 0, 255));
}

struct Tap {
    int row;     // kernel row, 0 = top
    int column;  // kernel column
    std::int32_t weight;
};

}  // namespace

// The kernel is read row by row, size x size; zero weights become no taps and cost nothing, and a
// divisor of 0 acts as 1.
bool CFaceImage::Filter(const std::int32_t* kernel, int size, int divisor, int offset)
{
    if (!RequireValid("Filter")) return false;
    if (!kernel) {
        SetLastError("Filter: no kernel");
        return false;
    }
    if (!CheckInt(*this, "Filter", "kernel size", size, 1, kMaxKernelSize)) return false;
    // Sums of absolute weights on each side: a pixel's sum lies in -255 x negative .. 255 x
    // positive.
    std::int64_t negative = 0, positive = 0;
    std::vector<Tap> taps;
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) {
            const std::int32_t w = kernel[i * size + j];
            if (w == 0) continue;
            (w < 0 ? negative : positive) += std::llabs(w);
            taps.push_back({i, j, w});
        }
    if (negative + positive > kMaxWeightSum) {
        SetLastError("Filter: the kernel weights are too large");
        return false;
    }
    const std::int64_t div = divisor == 0 ? 1 : divisor;
    // Every sum a pixel can reach maps to its byte through one table.
    const std::int64_t low = -255 * negative;
    // Example: eight weights of -1 around a centre of 8 give negative 8, positive 8, low -2040 and
    // a span of 4081 entries.
    const std::int64_t span = 255 * (negative + positive) + 1;
    std::vector<std::uint8_t> table;
    if (span <= kMaxTableSize) {
        table.resize(static_cast<std::size_t>(span));
        for (std::int64_t s = 0; s < span; ++s) table[s] = Finish(low + s, div, offset);
    }
    const int pad = size / 2;
    // Small kernels sum in 16 bits: twice the lanes per vector instruction.
    const bool narrow = 255 * (negative + positive) <= 32767;
    return FilterRows("Filter", [&](const ChannelSource& src, CFaceImage& out, int begin, int end) {
        const int c = src.Channels();
        const int n = src.Width() * c;
        // Rows are padded by pad pixels on each side, so a tap's column times c is the start of
        // its window for output pixel 0.
        const std::size_t padded = static_cast<std::size_t>(src.Width() + 2 * pad) * c;
        std::vector<std::uint8_t> rows(padded * size);
        std::vector<std::int32_t> acc(narrow ? 0 : n);
        std::vector<std::int16_t> acc16(narrow ? n : 0);
        for (int y = begin; y < end; ++y) {
            // Kernel row i lies over kit row y + pad - i (kit rows count upwards).
            for (int i = 0; i < size; ++i) PaddedRow(src, y + pad - i, pad, &rows[padded * i]);
            std::uint8_t* d = out.GetBits(y);
            if (narrow) {
                std::fill(acc16.begin(), acc16.end(), std::int16_t(0));
                for (const Tap& t : taps) {
                    const std::uint8_t* s = &rows[padded * t.row + static_cast<std::size_t>(t.column) * c];
                    const std::int16_t w = static_cast<std::int16_t>(t.weight);
                    std::int16_t* a = acc16.data();
                    for (int k = 0; k < n; ++k) a[k] = static_cast<std::int16_t>(a[k] + w * s[k]);
                }
                for (int k = 0; k < n; ++k) d[k] = table[acc16[k] - low];
                continue;
            }
            std::fill(acc.begin(), acc.end(), 0);
            for (const Tap& t : taps) {
                const std::uint8_t* s = &rows[padded * t.row + static_cast<std::size_t>(t.column) * c];
                const std::int32_t w = t.weight;
                std::int32_t* a = acc.data();
                for (int k = 0; k < n; ++k) a[k] += w * s[k];
            }
            // The table is empty only when span exceeds kMaxTableSize.
            if (!table.empty()) {
                for (int k = 0; k < n; ++k) d[k] = table[acc[k] - low];
            } else {
                for (int k = 0; k < n; ++k) d[k] = Finish(acc[k], div, offset);
            }
        }
    });
}
