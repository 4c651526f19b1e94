// Operations that map each channel value through a table: MapChannels and
// the simple ones built on it (Negative, Gamma, ShiftRGB).
#include <cmath>

#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"

bool CFaceImage::MapChannels(const char* operation, const std::uint8_t* red, const std::uint8_t* green,
                             const std::uint8_t* blue)
{
    if (!RequireValid(operation)) return false;
    CFaceImage out;
    try {
        if (!CreateLike(out, m_width, m_height, m_bpp)) return false;
        out.m_alpha = m_alpha;
        out.m_selection = m_selection;
    } catch (const std::bad_alloc&) {
        SetLastError("Not enough memory");
        return false;
    }
    if (m_bpp <= 8) {
        out.m_bits = m_bits;
        for (std::size_t i = 0; i < m_palette.size(); ++i) {
            const RGBQUAD q = m_palette[i];
            out.m_palette[i] = RGBQUAD{blue[q.rgbBlue], green[q.rgbGreen], red[q.rgbRed], q.rgbReserved};
        }
    } else {
        const bool ok = kitops::ForEachRow(*this, m_height, m_width, [&](int y) {
            const std::uint8_t* s = GetBits(y);
            std::uint8_t* d = out.GetBits(y);
            for (int x = 0; x < m_width; ++x, s += 3, d += 3) {
                d[0] = blue[s[0]];
                d[1] = green[s[1]];
                d[2] = red[s[2]];
            }
        });
        if (!ok) return false;
    }
    SetProgress(100);
    Adopt(out);
    return true;
}

bool CFaceImage::Negative()
{
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(255 - v);
    return MapChannels("Negative", table, table, table);
}

bool CFaceImage::Gamma(float gamma)
{
    if (!kitops::CheckReal(*this, "Gamma", "gamma", gamma, 1e-6, 100.0)) return false;
    std::uint8_t table[256];
    const double exponent = 1.0 / gamma;
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(v / 255.0, exponent)));
    return MapChannels("Gamma", table, table, table);
}

bool CFaceImage::ShiftRGB(long r, long g, long b)
{
    const long shift[3] = {r, g, b};
    for (long v : shift)
        if (v < -255 || v > 255) {
            SetLastError("ShiftRGB: shift out of range");
            return false;
        }
    std::uint8_t table[3][256];
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 256; ++v) table[k][v] = static_cast<std::uint8_t>(std::clamp(v + shift[k], 0L, 255L));
    return MapChannels("ShiftRGB", table[0], table[1], table[2]);
}
