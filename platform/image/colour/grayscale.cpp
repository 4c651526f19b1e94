// GrayScale: an 8-bit grey picture from any picture.
#include "platform/image/faceimage.h"

// Builds an 8-bit copy holding grey levels and swaps it in only after every row is done. Palette
// pictures look each index up in a table built once per palette entry. 24-bit pictures weigh each
// pixel with GrayOf.
bool CFaceImage::GrayScale()
{
    if (!RequireValid("GrayScale")) return false;
    CFaceImage out;
    if (!CreateLike(out, m_width, m_height, 8)) return false;
    out.m_alpha = m_alpha;
    out.m_selection = m_selection;
    // Zeroed so that an index past GetNumColors reads as black.
    std::uint8_t grey[256] = {};
    for (int i = 0; i < GetNumColors(); ++i) {
        const RGBQUAD q = m_palette[i];
        grey[i] = GrayOf(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* s = GetBits(y);
        std::uint8_t* d = out.GetBits(y);
        if (m_bpp == 24) {
            // 24-bit rows store blue, green, red, so s[2] is the red byte.
            for (int x = 0; x < m_width; ++x, s += 3) d[x] = GrayOf(s[2], s[1], s[0]);
        } else {
            for (int x = 0; x < m_width; ++x) d[x] = grey[GetPixelIndex(x, y)];
        }
        if (!Step(y, m_height)) return false;
    }
    const long trans = TransIndexInPalette();
    // Create gave out the grey ramp, so index v is grey level v. The grey of the old transparent
    // entry is therefore also its new index.
    if (trans >= 0) out.m_transIndex = grey[trans];
    else if (m_bpp <= 8) out.m_transIndex = -1;
    out.m_alphaPalette = false;
    SetProgress(100);
    Adopt(out);
    return true;
}
