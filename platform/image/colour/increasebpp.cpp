// IncreaseBpp: more bits per pixel, the same colours.
#include "platform/image/faceimage.h"

// Any requested depth that is not above the current one returns true with no change, so this never
// lowers the depth. Indexes are read with GetPixelIndex, which gives 0 for pictures above 8 bits.
bool CFaceImage::IncreaseBpp(int bpp)
{
    if (!RequireValid("IncreaseBpp")) return false;
    if (bpp != 4 && bpp != 8 && bpp != 24) {
        SetLastError("IncreaseBpp: depth must be 4, 8 or 24");
        return false;
    }
    if (bpp <= m_bpp) return true;
    CFaceImage out;
    if (!CreateLike(out, m_width, m_height, bpp)) return false;
    out.m_alpha = m_alpha;
    out.m_selection = m_selection;
    if (bpp <= 8) {
        // Create filled the new palette with a grey ramp, so it is cleared first. The old entries
        // then go to its start. Copying 16 entries into 256 keeps every index meaning the same
        // colour, and the other 240 entries are black.
        std::fill(out.m_palette.begin(), out.m_palette.end(), RGBQUAD{});
        std::copy(m_palette.begin(), m_palette.end(), out.m_palette.begin());
    }
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t index = GetPixelIndex(x, y);
            if (bpp <= 8) {
                out.SetPixelIndex(x, y, index);
            } else {
                const RGBQUAD c = m_palette[index];
                std::uint8_t* d = out.GetBits(y) + 3 * x;
                d[0] = c.rgbBlue;
                d[1] = c.rgbGreen;
                d[2] = c.rgbRed;
            }
        }
        if (!Step(y, m_height)) return false;
    }
    const long trans = TransIndexInPalette();
    out.m_transIndex = trans;
    if (bpp == 24) {
        // The transparent index becomes the transparent colour; palette alpha a channel.
        if (trans >= 0 && m_alpha.empty()) out.m_transColour = m_palette[trans];
        // The per-entry alpha kept in rgbReserved becomes a per-pixel channel, but only if the
        // picture has no channel already.
        if (m_alphaPalette && m_alpha.empty()) {
            out.AlphaCreate();
            for (int y = 0; y < m_height; ++y)
                for (int x = 0; x < m_width; ++x) out.AlphaSet(x, y, m_palette[GetPixelIndex(x, y)].rgbReserved);
        }
        // A 24-bit picture has no palette, so neither the index nor the palette-alpha flag can
        // apply.
        out.m_transIndex = -1;
        out.m_alphaPalette = false;
    }
    SetProgress(100);
    Adopt(out);
    return true;
}
