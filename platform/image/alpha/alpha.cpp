// The alpha channel: one byte per pixel, rows from the bottom, 255 opaque.
#include <algorithm>

#include "platform/image/faceimage.h"

bool CFaceImage::AlphaCreate()
{
    if (!IsValid()) {
        SetLastError("No picture");
        return false;
    }
    // The size is computed in size_t, so width times height cannot overflow int. An existing
    // channel is kept as it is; a new one starts fully opaque.
    if (m_alpha.empty()) m_alpha.assign(static_cast<std::size_t>(m_width) * m_height, 255);
    return true;
}

void CFaceImage::AlphaDelete()
{
    m_alpha.clear();
    m_alpha.shrink_to_fit();
}

std::uint8_t CFaceImage::AlphaGet(long x, long y) const
{
    // Reads 0 (transparent) both outside the picture and when there is no channel.
    if (m_alpha.empty() || !IsInside(x, y)) return 0;
    // Rows are stored bottom-first, width bytes each, with no padding.
    return m_alpha[static_cast<std::size_t>(y) * m_width + x];
}

void CFaceImage::AlphaSet(long x, long y, std::uint8_t level)
{
    if (!m_alpha.empty() && IsInside(x, y)) m_alpha[static_cast<std::size_t>(y) * m_width + x] = level;
}

bool CFaceImage::AlphaSet(std::uint8_t level)
{
    // A missing channel is created first, so the fill always has something to fill.
    if (!AlphaCreate()) return false;
    std::fill(m_alpha.begin(), m_alpha.end(), level);
    return true;
}

bool CFaceImage::AlphaSet(const CFaceImage& from)
{
    if (!IsValid() || !from.IsValid() || from.m_width != m_width || from.m_height != m_height) {
        SetLastError("Alpha source must be a picture of the same size");
        return false;
    }
    // Both pictures were checked as valid above, so creation cannot fail here.
    AlphaCreate();
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const RGBQUAD c = from.GetPixelColor(x, y, false);
            // Each pixel's grey level becomes its alpha: white gives opaque, black gives
            // transparent.
            m_alpha[static_cast<std::size_t>(y) * m_width + x] = GrayOf(c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
    return true;
}

void CFaceImage::AlphaInvert()
{
    // 200 becomes 55; does nothing when there is no channel.
    for (std::uint8_t& a : m_alpha) a = static_cast<std::uint8_t>(255 - a);
}

std::uint8_t* CFaceImage::AlphaGetPointer(long x, long y)
{
    if (m_alpha.empty() || !IsInside(x, y)) return nullptr;
    // The pointer points into the channel's storage and is invalid once AlphaDelete releases it.
    return m_alpha.data() + static_cast<std::size_t>(y) * m_width + x;
}

bool CFaceImage::AlphaSplit(CFaceImage* dst) const
{
    if (!dst || m_alpha.empty()) return false;
    CFaceImage out;
    // The result is built in a local picture and swapped in only when it is complete, so dst is
    // untouched on failure.
    if (!out.Create(m_width, m_height, 8)) return false;
    for (int y = 0; y < m_height; ++y)
        std::copy_n(m_alpha.data() + static_cast<std::size_t>(y) * m_width, m_width, out.GetBits(y));
    dst->Swap(out);
    return true;
}

bool CFaceImage::AlphaPaletteIsValid() const
{
    if (m_bpp > 8) return false;
    // Only palette pictures qualify, and only when some entry's reserved byte is non-zero.
    return std::any_of(m_palette.begin(), m_palette.end(), [](const RGBQUAD& q) { return q.rgbReserved != 0; });
}

bool CFaceImage::AlphaStrip()
{
    if (!IsValid()) return false;
    const bool palAlpha = m_bpp <= 8 && m_alphaPalette;
    const bool transIndex = m_bpp <= 8 && m_transIndex >= 0;
    // A picture with no alpha of any kind has nothing to strip.
    if (m_alpha.empty() && !palAlpha && !transIndex) return true;
    if (m_alpha.empty() && m_bpp <= 8) {
        // Palette alpha and the transparent index live in the palette alone.
        for (std::size_t i = 0; i < m_palette.size(); ++i) {
            RGBQUAD& q = m_palette[i];
            // The transparent index blends fully to m_transColour; palette alpha uses each entry's
            // reserved byte; every other entry keeps its colour.
            const int a = static_cast<long>(i) == m_transIndex ? 0 : palAlpha ? q.rgbReserved : 255;
            // Blends over m_transColour: with colour 200, alpha 128 and background 0, (200*128 +
            // 0*127)/255 = 100.
            q.rgbBlue = static_cast<std::uint8_t>((q.rgbBlue * a + m_transColour.rgbBlue * (255 - a)) / 255);
            q.rgbGreen = static_cast<std::uint8_t>((q.rgbGreen * a + m_transColour.rgbGreen * (255 - a)) / 255);
            q.rgbRed = static_cast<std::uint8_t>((q.rgbRed * a + m_transColour.rgbRed * (255 - a)) / 255);
            q.rgbReserved = 0;
        }
        m_alphaPalette = false;
        m_transIndex = -1;
        return true;
    }
    // A palette picture with a per-pixel channel is first raised to 24 bits, so each pixel can get
    // its own blended colour; the loop below then reads 3 bytes per pixel.
    if (m_bpp <= 8 && !IncreaseBpp(24)) return false;
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* p = GetBits(y);
        for (int x = 0; x < m_width; ++x, p += 3) {
            // m_alphaMax scales every level: alpha 255 with m_alphaMax 128 blends as 128.
            const int a = m_alpha[static_cast<std::size_t>(y) * m_width + x] * m_alphaMax / 255;
            p[0] = static_cast<std::uint8_t>((p[0] * a + m_transColour.rgbBlue * (255 - a)) / 255);
            p[1] = static_cast<std::uint8_t>((p[1] * a + m_transColour.rgbGreen * (255 - a)) / 255);
            p[2] = static_cast<std::uint8_t>((p[2] * a + m_transColour.rgbRed * (255 - a)) / 255);
        }
    }
    AlphaDelete();
    m_alphaPalette = false;
    m_transIndex = -1;
    return true;
}
