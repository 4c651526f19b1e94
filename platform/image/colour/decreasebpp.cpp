// DecreaseBpp: fewer bits per pixel through a palette, optionally dithered.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/image/faceimage.h"

namespace {

// Builds the palette of 1 << bpp entries: evenly spaced greys when asked or when bpp is 1, a fixed
// sixteen-colour table for 4 bits, and a colour cube plus greys for 8 bits.
std::vector<RGBQUAD> StandardPalette(int bpp, bool gray)
{
    const int n = 1 << bpp;
    std::vector<RGBQUAD> pal(n);
    if (gray || bpp == 1) {
        for (int i = 0; i < n; ++i) {
            // Greys are i * 255 / (n - 1): for 4 bits 0, 17, 34 up to 255; for 1 bit, black and
            // white.
            const auto v = static_cast<std::uint8_t>(i * 255 / (n - 1));
            pal[i] = RGBQUAD{v, v, v, 0};
        }
        return pal;
    }
    if (bpp == 4) {
        static const std::uint8_t vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                                {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                                {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        // The table lists red, green, blue, while RGBQUAD takes blue first.
        for (int i = 0; i < 16; ++i) pal[i] = RGBQUAD{vga[i][2], vga[i][1], vga[i][0], 0};
        return pal;
    }
    // 6 reds x 7 greens x 6 blues, then four greys between the cube's.
    int i = 0;
    // The 6 * 7 * 6 = 252 cube entries plus 4 greys fill all 256. Greens step by 255 / 6, giving
    // 0, 42, 85, 127, 170, 212, 255.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b)
                pal[i++] = RGBQUAD{static_cast<std::uint8_t>(b * 51), static_cast<std::uint8_t>(g * 255 / 6),
                                   static_cast<std::uint8_t>(r * 51), 0};
    const std::uint8_t greys[4] = {25, 76, 178, 229};
    for (std::uint8_t v : greys) pal[i++] = RGBQUAD{v, v, v, 0};
    return pal;
}

// Exact nearest palette entry, remembered per 24-bit colour for big pictures.
class NearestCache {
public:
    NearestCache(const CFaceImage& target, std::uint64_t pixels) : m_target(target)
    {
        // Above 4096 pixels a full table per 24-bit colour is kept, about 16 MB of indices and 2
        // MB of flags; smaller pictures search every time.
        if (pixels > 4096) {
            m_index.assign(std::size_t(1) << 24, 0);
            m_known.assign(std::size_t(1) << 24, false);
        }
    }
    std::uint8_t Find(int r, int g, int b)
    {
        const RGBQUAD c{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r), 0};
        if (m_index.empty()) return m_target.GetNearestIndex(c);
        // The key packs red, green and blue into 24 bits: red 1, green 2, blue 3 gives 66051.
        const std::size_t key = (std::size_t(r) << 16) | (std::size_t(g) << 8) | std::size_t(b);
        if (!m_known[key]) {
            m_index[key] = m_target.GetNearestIndex(c);
            m_known[key] = true;
        }
        return m_index[key];
    }

private:
    const CFaceImage& m_target;
    std::vector<std::uint8_t> m_index;
    std::vector<bool> m_known;
};

int Clamp255(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

}  // namespace

bool CFaceImage::DecreaseBpp(int bpp, bool errorDiffusion, const RGBQUAD* palette, int colours)
{
    if (!RequireValid("DecreaseBpp")) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8) {
        SetLastError("DecreaseBpp: depth must be 1, 4 or 8");
        return false;
    }
    if (bpp > m_bpp) {
        SetLastError("DecreaseBpp: the picture has fewer bits already");
        return false;
    }
    CFaceImage out;
    if (!CreateLike(out, m_width, m_height, bpp)) return false;
    out.m_alpha = m_alpha;
    out.m_selection = m_selection;
    out.m_transIndex = -1;
    out.m_alphaPalette = false;
    const int n = 1 << bpp;
    std::vector<RGBQUAD> pal;
    if (palette) {
        // A count outside 1..n-1 takes all n entries, and the caller's array must hold that many.
        const int used = colours > 0 && colours < n ? colours : n;
        pal.assign(palette, palette + used);
    } else {
        pal = StandardPalette(bpp, IsGrayScale());
    }
    // Search only the entries the caller asked for; the rest stay black.
    CFaceImage target;
    // A 1 x 1 8-bit picture whose palette is only pal, so GetNearestIndex cannot return an entry
    // that was not requested.
    target.Create(1, 1, 8);
    target.m_palette = pal;
    // The output palette gets pal at the front and zeros after it, all with reserved 0: 10 colours
    // for 4 bits leave entries 10..15 black.
    std::fill(out.m_palette.begin(), out.m_palette.end(), RGBQUAD{});
    std::copy(pal.begin(), pal.end(), out.m_palette.begin());
    for (RGBQUAD& q : out.m_palette) q.rgbReserved = 0;

    NearestCache nearest(target, std::uint64_t(m_width) * m_height);
    // Errors of this row and the next, three channels, with a margin of one pixel.
    std::vector<int> err(static_cast<std::size_t>(m_width + 2) * 3, 0);
    std::vector<int> nextErr(err.size(), 0);
    // Dither from the top row down, as the picture is seen.
    for (int row = 0; row < m_height; ++row) {
        const int y = m_height - 1 - row;
        // nextErr is cleared for each row; after the swap it holds the errors pushed into the row
        // below.
        std::fill(nextErr.begin(), nextErr.end(), 0);
        for (int x = 0; x < m_width; ++x) {
            const RGBQUAD c = GetPixelColor(x, y, false);
            int r = c.rgbRed, g = c.rgbGreen, b = c.rgbBlue;
            if (errorDiffusion) {
                // Slot x + 1 belongs to pixel x, and slots 0 and width + 1 take the spread past
                // either edge. Errors are stored times 16 and divided on reading.
                const std::size_t e = static_cast<std::size_t>(x + 1) * 3;
                r = Clamp255(r + err[e] / 16);
                g = Clamp255(g + err[e + 1] / 16);
                b = Clamp255(b + err[e + 2] / 16);
            }
            const std::uint8_t index = nearest.Find(r, g, b);
            out.SetPixelIndex(x, y, index);
            if (!errorDiffusion) continue;
            const RGBQUAD got = pal[index];
            const int d[3] = {r - got.rgbRed, g - got.rgbGreen, b - got.rgbBlue};
            // Floyd-Steinberg weights out of 16: 7 to the right, 3 below left, 5 below and 1 below
            // right. An error of 16 in red adds 7 to the next pixel's red.
            for (int k = 0; k < 3; ++k) {
                err[static_cast<std::size_t>(x + 2) * 3 + k] += d[k] * 7;
                nextErr[static_cast<std::size_t>(x) * 3 + k] += d[k] * 3;
                nextErr[static_cast<std::size_t>(x + 1) * 3 + k] += d[k] * 5;
                nextErr[static_cast<std::size_t>(x + 2) * 3 + k] += d[k];
            }
        }
        err.swap(nextErr);
        // When Step returns false, the output is dropped and this picture is left as it was.
        if (!Step(row, m_height)) return false;
    }
    SetProgress(100);
    Adopt(out);
    return true;
}
