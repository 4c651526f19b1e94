// Exact turns: mirror, flip and the quarter and half turns. Pixels only move,
// so every depth keeps its palette, and the alpha channel and the selection
// move with the pixels.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/pixelrow.h"
#include "platform/image/rowbands.h"

namespace {

enum Turn { kMirror, kFlip, kHalf, kLeft, kRight };

// One plane of pixels: the bitmap (1, 4, 8 or 24 bits) or an 8-bit mask.
struct Plane {
    const std::uint8_t* src;
    std::size_t srcStride;
    std::uint8_t* dst;
    std::size_t dstStride;
    int bpp;
};

// Source pixel of target pixel (x, y); rows count from the bottom, so a left
// (counter-clockwise) turn takes target column x from source row sh - 1 - x.
template <int T>
inline void SourceOf(int x, int y, int sw, int sh, int& sx, int& sy)
{
    switch (T) {
    case kMirror: sx = sw - 1 - x; sy = y; break;
    case kFlip: sx = x; sy = sh - 1 - y; break;
    case kHalf: sx = sw - 1 - x; sy = sh - 1 - y; break;
    case kLeft: sx = y; sy = sh - 1 - x; break;
    default: sx = sw - 1 - y; sy = x; break;
    }
}

// Target rows [rowBegin, rowEnd) of a target tw wide, in tiles so that the
// quarter turns read the source a cache-friendly block at a time.
template <int T>
void MoveRows(const Plane& p, int sw, int sh, int tw, int rowBegin, int rowEnd)
{
    constexpr int kTile = 64;
    for (int x0 = 0; x0 < tw; x0 += kTile) {
        const int x1 = std::min(tw, x0 + kTile);
        for (int y = rowBegin; y < rowEnd; ++y) {
            std::uint8_t* d = p.dst + static_cast<std::size_t>(y) * p.dstStride;
            for (int x = x0; x < x1; ++x) {
                int sx, sy;
                SourceOf<T>(x, y, sw, sh, sx, sy);
                const std::uint8_t* s = p.src + static_cast<std::size_t>(sy) * p.srcStride;
                if (p.bpp == 24) std::memcpy(d + 3 * x, s + 3 * sx, 3);
                else if (p.bpp == 8) d[x] = s[sx];
                else SetRowIndex(d, p.bpp, x, RowIndex(s, p.bpp, sx));
            }
        }
    }
}

void MovePlaneRows(int turn, const Plane& p, int sw, int sh, int tw, int rowBegin, int rowEnd)
{
    switch (turn) {
    case kMirror: MoveRows<kMirror>(p, sw, sh, tw, rowBegin, rowEnd); break;
    case kFlip:
        for (int y = rowBegin; y < rowEnd; ++y)
            std::memcpy(p.dst + static_cast<std::size_t>(y) * p.dstStride,
                        p.src + static_cast<std::size_t>(sh - 1 - y) * p.srcStride, p.dstStride);
        break;
    case kHalf: MoveRows<kHalf>(p, sw, sh, tw, rowBegin, rowEnd); break;
    case kLeft: MoveRows<kLeft>(p, sw, sh, tw, rowBegin, rowEnd); break;
    default: MoveRows<kRight>(p, sw, sh, tw, rowBegin, rowEnd); break;
    }
}

}  // namespace

bool CFaceImage::TurnExact(int turn, CFaceImage* dst, const char* operation)
{
    if (!RequireValid(operation)) return false;
    const bool quarter = turn == kLeft || turn == kRight;
    const int tw = quarter ? m_height : m_width;
    const int th = quarter ? m_width : m_height;
    CFaceImage out;
    try {
        if (!CreateLike(out, tw, th, m_bpp)) return false;
        out.m_palette = m_palette;
        out.m_alpha.resize(m_alpha.size());
        out.m_selection.resize(m_selection.size());
    } catch (const std::bad_alloc&) {
        SetLastError((std::string(operation) + ": not enough memory").c_str());
        return false;
    }
    if (quarter) std::swap(out.m_xDpi, out.m_yDpi);
    std::vector<Plane> planes{{m_bits.data(), static_cast<std::size_t>(m_effWidth), out.m_bits.data(),
                               static_cast<std::size_t>(out.m_effWidth), m_bpp}};
    if (!m_alpha.empty())
        planes.push_back({m_alpha.data(), static_cast<std::size_t>(m_width), out.m_alpha.data(),
                          static_cast<std::size_t>(tw), 8});
    if (!m_selection.empty())
        planes.push_back({m_selection.data(), static_cast<std::size_t>(m_width), out.m_selection.data(),
                          static_cast<std::size_t>(tw), 8});
    const bool done = RunRowBands(*this, th, tw, [&](int begin, int end) {
        for (const Plane& p : planes) MovePlaneRows(turn, p, m_width, m_height, tw, begin, end);
    });
    if (!done) return false;
    SetProgress(100);
    (dst ? dst : this)->Adopt(out);
    return true;
}

bool CFaceImage::Mirror()
{
    return TurnExact(kMirror, nullptr, "Mirror");
}

bool CFaceImage::Flip()
{
    return TurnExact(kFlip, nullptr, "Flip");
}

bool CFaceImage::Rotate180(CFaceImage* dst)
{
    return TurnExact(kHalf, dst, "Rotate180");
}

bool CFaceImage::RotateLeft(CFaceImage* dst)
{
    return TurnExact(kLeft, dst, "RotateLeft");
}

bool CFaceImage::RotateRight(CFaceImage* dst)
{
    return TurnExact(kRight, dst, "RotateRight");
}
