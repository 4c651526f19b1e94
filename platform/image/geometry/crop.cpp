// Crop: the part of the picture inside a rectangle given with rows from the top.
#include <algorithm>
#include <cstring>

#include "platform/image/faceimage.h"

// The long coordinates are narrowed to int and passed on as a CRect.
bool CFaceImage::Crop(long left, long top, long right, long bottom, CFaceImage* dst)
{
    return Crop(CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                      static_cast<int>(bottom)),
                dst);
}

bool CFaceImage::Crop(const CRect& rect, CFaceImage* dst)
{
    if (!RequireValid("Crop")) return false;
    CRect r;
    // The rectangle is clipped to the picture, so a partly outside rectangle keeps only the
    // overlap; for example, left -10 and right 50 on a picture 100 wide give columns 0 to 50. Only
    // an empty overlap fails.
    if (!r.IntersectRect(rect, CRect(0, 0, m_width, m_height))) {
        SetLastError("Crop: the rectangle lies outside the picture");
        return false;
    }
    CFaceImage out;
    if (!CreateLike(out, r.Width(), r.Height(), m_bpp)) return false;
    out.m_palette = m_palette;
    if (AlphaIsValid()) out.AlphaCreate();
    if (!m_selection.empty()) out.SelectionCreate();
    // Kit rows count from the bottom: top-down row t is kit row height - 1 - t.
    const int firstRow = m_height - r.bottom;
    for (int y = 0; y < out.m_height; ++y) {
        const int sy = firstRow + y;
        // Whole bytes are copied at 8 bits a pixel and above; smaller depths pack pixels within
        // bytes, so they are moved one index at a time.
        if (m_bpp >= 8) {
            const int bytes = m_bpp / 8;
            std::memcpy(out.GetBits(y), GetBits(sy) + static_cast<std::size_t>(r.left) * bytes,
                        static_cast<std::size_t>(out.m_width) * bytes);
        } else {
            for (int x = 0; x < out.m_width; ++x) out.SetPixelIndex(x, y, GetPixelIndex(r.left + x, sy));
        }
        // Alpha and selection are one byte a pixel, width bytes a row, so their offsets are row
        // times width plus column.
        const std::size_t srcOff = static_cast<std::size_t>(sy) * m_width + r.left;
        const std::size_t dstOff = static_cast<std::size_t>(y) * out.m_width;
        if (AlphaIsValid()) std::memcpy(&out.m_alpha[dstOff], &m_alpha[srcOff], out.m_width);
        if (!m_selection.empty()) std::memcpy(&out.m_selection[dstOff], &m_selection[srcOff], out.m_width);
        // When Step returns false, the operation stops before Adopt, so neither this picture nor
        // dst changes.
        if (!Step(y, out.m_height)) return false;
    }
    SetProgress(100);
    (dst ? dst : this)->Adopt(out);
    return true;
}
