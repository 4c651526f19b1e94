// Noise and Jitter: per-pixel random changes.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <random>

#include "platform/image/argcheck.h"
#include "platform/image/channelview.h"
#include "platform/image/faceimage.h"
#include "platform/image/filters/randomfield.h"
#include "platform/image/pixelrow.h"
#include "platform/image/rowbands.h"

namespace {

// A seed of 0 means each operation draws a new seed. The seed is atomic so one thread can set it
// while another reads it.
std::atomic<std::uint64_t> g_seed{0};

}  // namespace

void SetImageRandomSeed(std::uint64_t seed)
{
    g_seed.store(seed);
}

// A nonzero stored seed is returned unchanged, so operations repeat the same pattern. Otherwise
// the first random_device draw is shifted up 32 bits and XORed with a second draw.
std::uint64_t NextImageRandomSeed()
{
    const std::uint64_t set = g_seed.load();
    if (set != 0) return set;
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

bool CFaceImage::Noise(int level)
{
    if (!RequireValid("Noise")) return false;
    if (!CheckInt(*this, "Noise", "level", level, 0, 255)) return false;
    // The seed is drawn once, before the rows are split into bands, so every band hashes with the
    // same seed.
    const std::uint64_t seed = NextImageRandomSeed();
    return FilterRows("Noise", [seed, level](const ChannelSource& src, CFaceImage& out, int begin, int end) {
        const int c = src.Channels();
        for (int y = begin; y < end; ++y) {
            const std::uint8_t* s = src.Row(y);
            std::uint8_t* d = out.GetBits(y);
            for (int x = 0; x < src.Width(); ++x) {
                // All channels of a pixel get the same offset, clamped to 0 to 255. For example,
                // level 10 gives an offset in -10 to 10, and a byte of 250 with offset +8 becomes
                // 255.
                const int n = RandomOffset(RandomAt(seed, x, y), level);
                for (int k = x * c; k < x * c + c; ++k) d[k] = static_cast<std::uint8_t>(std::clamp(s[k] + n, 0, 255));
            }
        }
    });
}

bool CFaceImage::Jitter(int radius)
{
    if (!RequireValid("Jitter")) return false;
    // Because the limit is 32767, 2*radius + 1 stays below 2^16, as RandomOffset requires.
    if (!CheckInt(*this, "Jitter", "radius", radius, 0, 32767)) return false;
    // Rows read pixels from other rows, so the result goes into a separate picture. Its palette,
    // alpha and selection are copied so that unmoved pixels keep them.
    CFaceImage out;
    try {
        if (!CreateLike(out, m_width, m_height, m_bpp)) return false;
        out.m_palette = m_palette;
        out.m_alpha = m_alpha;
        out.m_selection = m_selection;
    } catch (const std::bad_alloc&) {
        SetLastError("Jitter: not enough memory");
        return false;
    }
    const std::uint64_t seed = NextImageRandomSeed();
    const bool selected = SelectionIsValid();
    const bool done = RunRowBands(*this, m_height, m_width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* d = out.GetBits(y);
            for (int x = 0; x < m_width; ++x) {
                int sx = x, sy = y;
                // When there is a valid selection, only selected pixels take a displaced source;
                // the others copy themselves.
                if (!selected || m_selection[static_cast<std::size_t>(y) * m_width + x]) {
                    const std::uint64_t bits = RandomAt(seed, x, y);
                    // The low 32 bits of the one hash give the x offset and the high 32 bits the y
                    // offset, each clamped to the picture. For example, radius 2 at x 0 with
                    // offset -2 gives sx 0.
                    sx = std::clamp(x + RandomOffset(bits & 0xFFFFFFFF, radius), 0, m_width - 1);
                    sy = std::clamp(y + RandomOffset(bits >> 32, radius), 0, m_height - 1);
                }
                const std::uint8_t* s = GetBits(sy);
                // 24-bit rows copy 3 bytes; every other depth goes through the pixel's palette
                // index.
                if (m_bpp == 24) std::memcpy(d + 3 * x, s + 3 * sx, 3);
                else SetRowIndex(d, m_bpp, x, RowIndex(s, m_bpp, sx));
                // Alpha follows the pixel that was read, not the destination position.
                if (!m_alpha.empty())
                    out.m_alpha[static_cast<std::size_t>(y) * m_width + x] =
                        m_alpha[static_cast<std::size_t>(sy) * m_width + sx];
            }
        }
    });
    // If the bands stop early, the picture stays as it was, because out is adopted only after
    // every row is done.
    if (!done) return false;
    SetProgress(100);
    Adopt(out);
    return true;
}
