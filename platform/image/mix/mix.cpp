// Mix: another picture combined into this one, channel by channel.
#include <algorithm>
#include <cstdint>

#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"

namespace {

// Worked numbers: 255 * 255 gives (65025 + 127) / 255 = 255, and 128 gives 255 / 255 = 1.
std::uint8_t Div255(int v)
{
    // v / 255 rounded, for 0 <= v <= 255 * 255.
    return static_cast<std::uint8_t>((v + 127) / 255);
}

// d is the destination byte, s the source byte and a the source alpha. Add and Sub saturate at 0
// and 255, and SrcBlend weights s by a. Screen example: d = s = 128 gives 127 * 127 = 16129, which
// Div255 turns into 63, so the result is 192.
std::uint8_t MixChannel(long op, std::uint8_t d, std::uint8_t s, std::uint8_t a)
{
    switch (op) {
    case CFaceImage::OpAdd: return static_cast<std::uint8_t>(std::min(255, d + s));
    case CFaceImage::OpAnd: return d & s;
    case CFaceImage::OpXor: return d ^ s;
    case CFaceImage::OpOr: return d | s;
    case CFaceImage::OpSrcCopy: return s;
    case CFaceImage::OpSub: return static_cast<std::uint8_t>(std::max(0, d - s));
    case CFaceImage::OpSrcBlend: return Div255(s * a + d * (255 - a));
    case CFaceImage::OpScreen: return static_cast<std::uint8_t>(255 - Div255((255 - d) * (255 - s)));
    default: return d;  // OpDstCopy; OpMask is whole pixels
    }
}

}  // namespace

// Works on a 24-bit copy `out` and adopts it only at the end, so every failure leaves this picture
// as it was. The source is placed at (xOffset, yOffset) in this picture's coordinates, and only
// the overlapping rectangle changes.
bool CFaceImage::Mix(const CFaceImage& src, long op, long xOffset, long yOffset, bool mixAlpha)
{
    if (!RequireValid("Mix")) return false;
    if (!src.IsValid()) {
        SetLastError("Mix: the source has no picture");
        return false;
    }
    // Only operation numbers from OpAdd through OpScreen are accepted.
    if (op < OpAdd || op > OpScreen) {
        SetLastError("Mix: unknown operation");
        return false;
    }
    CFaceImage out;
    if (!kitops::CopyAs24(*this, out)) return false;
    try {
        // Alpha mixing writes into out's alpha plane, so the plane must exist before any row runs.
        if (mixAlpha) out.AlphaCreate();
    } catch (const std::bad_alloc&) {
        SetLastError("Not enough memory");
        return false;
    }
    // The overlap in this picture's coordinates. Offsets beyond 2^32 overlap
    // nothing either way; clamping them keeps the sums from overflowing.
    const std::int64_t xo = std::clamp<std::int64_t>(xOffset, -(std::int64_t(1) << 32), std::int64_t(1) << 32);
    const std::int64_t yo = std::clamp<std::int64_t>(yOffset, -(std::int64_t(1) << 32), std::int64_t(1) << 32);
    // Example: this picture 100 wide, source 50 wide, xOffset -20. Then x0 = 0, x1 = min(100, 30)
    // = 30, so cols = 30 and srcX = 20.
    const std::int64_t x0 = std::max<std::int64_t>(0, xo);
    const std::int64_t x1 = std::min<std::int64_t>(m_width, xo + src.m_width);
    const std::int64_t y0 = std::max<std::int64_t>(0, yo);
    const std::int64_t y1 = std::min<std::int64_t>(m_height, yo + src.m_height);
    if (x0 < x1 && y0 < y1) {
        const int cols = static_cast<int>(x1 - x0);
        const int srcX = static_cast<int>(x0 - xo);
        const bool srcAlpha = !src.m_alpha.empty();
        const bool ok = kitops::ForEachRow(
            *this, static_cast<int>(y1 - y0), static_cast<std::uint64_t>(cols),
            [&](int row, std::uint8_t* bgr) {
                const int y = static_cast<int>(y0) + row;
                const int sy = static_cast<int>(y - yo);
                // The whole source row is expanded into the per-chunk scratch buffer, whose
                // src.m_width * 3 bytes are sized for it; palette sources are resolved to colours
                // here.
                kitops::ReadRowBgr(src, sy, bgr);
                const std::uint8_t* s = bgr + 3 * static_cast<std::size_t>(srcX);
                const std::uint8_t* sa = srcAlpha ? &src.m_alpha[static_cast<std::size_t>(sy) * src.m_width + srcX] : nullptr;
                std::uint8_t* d = out.GetBits(y) + 3 * x0;
                std::uint8_t* da = mixAlpha ? out.AlphaGetPointer(x0, y) : nullptr;
                for (int x = 0; x < cols; ++x, s += 3, d += 3) {
                    const std::uint8_t a = sa ? sa[x] : 255;
                    // OpMask turns destination pixels black, and their alpha to 0, where the
                    // source is pure black. All other pixels stay untouched.
                    if (op == OpMask) {
                        if (s[0] == 0 && s[1] == 0 && s[2] == 0) {
                            d[0] = d[1] = d[2] = 0;
                            if (da) da[x] = 0;
                        }
                        continue;
                    }
                    for (int k = 0; k < 3; ++k) d[k] = MixChannel(op, d[k], s[k], a);
                    // SrcBlend composes the alpha of the source over the destination, a + da *
                    // (255 - a) / 255: for example a = 128 and da = 255 give 128 + 127 = 255.
                    // Every other operation applies itself to the alpha bytes with full weight.
                    if (da) da[x] = op == OpSrcBlend ? static_cast<std::uint8_t>(a + Div255(da[x] * (255 - a)))
                                                     : MixChannel(op, da[x], a, 255);
                }
            },
            static_cast<std::size_t>(src.m_width) * 3);
        if (!ok) return false;
    }
    SetProgress(100);
    Adopt(out);
    return true;
}
