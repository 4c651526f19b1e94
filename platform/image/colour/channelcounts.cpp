// CountChannels: the histograms of a picture, counted on row bands.
#include "platform/image/colour/channelcounts.h"

#include <mutex>

#include "platform/image/rowbands.h"

#include "platform/image/kitops.h"

namespace {

// Adds n pixels of one palette colour to all five tables at once, so a palette picture costs one
// call per used entry rather than one per pixel. The luminance index stays within 0..255: white
// gives 255000 / 1000 = 255, and pure red gives 76245 / 1000 = 76.
void AddColour(ChannelCounts& c, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint64_t n)
{
    c.count[0][r] += n;
    c.count[1][g] += n;
    c.count[2][b] += n;
    c.count[3][kitops::Grey()(r, g, b)] += n;
    c.count[4][(299 * r + 587 * g + 114 * b) / 1000] += n;
}

}  // namespace

bool CountChannels(CFaceImage& image, ChannelCounts& counts, bool greyOnly)
{
    // Clears any earlier counts, since both paths below only add into the tables.
    counts = ChannelCounts{};
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    // The product is formed in 64 bits so that large pictures do not overflow int.
    counts.pixels = static_cast<std::uint64_t>(w) * h;
    if (image.GetBpp() <= 8) {
        // Counts how many pixels use each palette index; a picture of 8 bits or less has indices
        // below 256.
        std::uint64_t used[256] = {};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ++used[image.GetPixelIndex(x, y)];
        for (int i = 0; i < image.GetNumColors(); ++i) {
            const RGBQUAD q = image.GetPaletteColor(static_cast<std::uint8_t>(i));
            // Unused entries are skipped, and duplicate palette colours each add only the pixels
            // that point at them.
            if (used[i]) AddColour(counts, q.rgbRed, q.rgbGreen, q.rgbBlue, used[i]);
        }
        return true;
    }
    // Each chunk of rows counts into a table of its own, added to the total
    // under a lock: integer sums, so the order does not matter.
    const kitops::GreyTables& grey = kitops::Grey();
    std::mutex merge;
    // RunRowBands calls the lambda for each half-open range [begin, end) of rows, and its result
    // is this function's result.
    return RunRowBands(image, h, w, [&](int begin, int end) {
        ChannelCounts local;
        auto& c = local.count;
        for (int y = begin; y < end; ++y) {
            // Rows hold three bytes per pixel in blue, green, red order, hence s[2] is red.
            const std::uint8_t* s = image.GetBits(y);
            if (greyOnly) {
                for (int x = 0; x < w; ++x, s += 3) ++c[3][grey(s[2], s[1], s[0])];
                continue;
            }
            for (int x = 0; x < w; ++x, s += 3) {
                ++c[0][s[2]];
                ++c[1][s[1]];
                ++c[2][s[0]];
                ++c[3][grey(s[2], s[1], s[0])];
                ++c[4][(299 * s[2] + 587 * s[1] + 114 * s[0]) / 1000];
            }
        }
        const std::lock_guard<std::mutex> lock(merge);
        // With greyOnly only table 3 was filled, so only it is merged.
        for (int k = greyOnly ? 3 : 0; k < (greyOnly ? 4 : 5); ++k)
            for (int v = 0; v < 256; ++v) counts.count[k][v] += c[k][v];
    });
}
