// Colorize and HuePalette: colours from the kit's HSL space.
#include <cmath>

#include "platform/image/colour/colourspace.h"
#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"

bool CFaceImage::Colorize(std::uint8_t hue, std::uint8_t sat, float blend)
{
    if (!RequireValid("Colorize")) return false;
    if (!kitops::CheckReal(*this, "Colorize", "blend", blend, 0.0, 1.0)) return false;
    // The new colour depends only on the lightness round((max + min) / 2).
    colourspace::Triple tint[256];
    // One tint per lightness, all with the requested hue and saturation, so each pixel costs a
    // table lookup.
    for (int l = 0; l < 256; ++l) tint[l] = colourspace::HslToRgb(hue, sat, l);
    const double keep = 1.0 - blend;
    auto mix = [&](std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
        // Lightness is rounded half up: max 200 and min 51 give (251 + 1) / 2 = 126. The largest
        // value, (510 + 1) / 2 = 255, stays within the table.
        const int light = (std::max({r, g, b}) + std::min({r, g, b}) + 1) / 2;
        const colourspace::Triple& t = tint[light];
        // A blend of tint and original, rounded half up. Blend 0 leaves the colour and 1 replaces
        // it; 0.25 with tint 200 and red 100 gives 50 + 75 = 125.
        r = static_cast<std::uint8_t>(std::floor(blend * t[0] + keep * r + 0.5));
        g = static_cast<std::uint8_t>(std::floor(blend * t[1] + keep * g + 0.5));
        b = static_cast<std::uint8_t>(std::floor(blend * t[2] + keep * b + 0.5));
    };
    CFaceImage out;
    try {
        if (!CreateLike(out, m_width, m_height, m_bpp)) return false;
        out.m_alpha = m_alpha;
        out.m_selection = m_selection;
        // This is inside the try because copying the indices allocates and may throw bad_alloc.
        if (m_bpp <= 8) out.m_bits = m_bits;
    } catch (const std::bad_alloc&) {
        SetLastError("Not enough memory");
        return false;
    }
    if (m_bpp <= 8) {
        // A palette picture changes only its palette; its indices were copied above.
        out.m_palette = m_palette;
        for (RGBQUAD& q : out.m_palette) mix(q.rgbRed, q.rgbGreen, q.rgbBlue);
    } else {
        const bool ok = kitops::ForEachRow(*this, m_height, m_width, [&](int y) {
            const std::uint8_t* s = GetBits(y);
            std::uint8_t* d = out.GetBits(y);
            for (int x = 0; x < m_width; ++x, s += 3, d += 3) {
                // Rows are stored blue, green, red.
                std::uint8_t b = s[0], g = s[1], r = s[2];
                mix(r, g, b);
                d[0] = b;
                d[1] = g;
                d[2] = r;
            }
        });
        if (!ok) return false;
    }
    SetProgress(100);
    Adopt(out);
    return true;
}

bool CFaceImage::HuePalette(float correction)
{
    if (!RequireValid("HuePalette")) return false;
    if (m_bpp > 8) {
        SetLastError("HuePalette: needs a palette picture");
        return false;
    }
    if (!kitops::CheckReal(*this, "HuePalette", "correction", correction, -1e6, 1e6)) return false;
    // Changes the palette in place, with no copy and no progress report.
    const std::size_t n = m_palette.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Entries are spread evenly over levels 0..255; with correction 1 and 256 entries, entry 0
        // gets hue 170 and entry 255 gets hue 0.
        const double level = 255.0 * static_cast<double>(i) / static_cast<double>(n - 1);
        double hue = std::fmod(170.0 * (255.0 - level) / 255.0 * correction, 256.0);
        // fmod keeps the sign of its argument, so a negative correction is wrapped into 0..256
        // here.
        if (hue < 0) hue += 256.0;
        // Full saturation at middle lightness gives the purest colour of each hue.
        const auto c = colourspace::HslToRgb(static_cast<int>(hue) & 0xFF, 255, 128);
        m_palette[i] = RGBQUAD{c[2], c[1], c[0], m_palette[i].rgbReserved};
    }
    return true;
}
