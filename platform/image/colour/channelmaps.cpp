// Operations that map each channel value through a table: MapChannels and
// the simple ones built on it (Negative, Gamma, ShiftRGB).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"

namespace {

// True when the table undoes itself, t[t[v]] == v for every v; mapping twice then restores the
// picture, which the in-place path relies on.
bool SelfInverse(const std::uint8_t* t)
{
    for (int v = 0; v < 256; ++v)
        if (t[t[v]] != v) return false;
    return true;
}

// Recognises the exact negation 255 - v so that the bitwise Invert can replace the table lookups.
bool IsNegation(const std::uint8_t* t)
{
    for (int v = 0; v < 256; ++v)
        if (t[v] != 255 - v) return false;
    return true;
}

// Maps one row of blue, green, red pixels through the per-channel tables; d may equal s because
// each pixel is read before its own bytes are written.
void MapRow(std::uint8_t* d, const std::uint8_t* s, int width, const std::uint8_t* red, const std::uint8_t* green,
            const std::uint8_t* blue)
{
    for (int x = 0; x < width; ++x, s += 3, d += 3) {
        d[0] = blue[s[0]];
        d[1] = green[s[1]];
        d[2] = red[s[2]];
    }
}

// 255 - v for every byte, eight at a time.
void Invert(std::uint8_t* p, std::size_t bytes)
{
    // Bitwise NOT of a byte equals 255 - v, and memcpy moves the words without needing p to be
    // 8-byte aligned. A row of 5 pixels is 15 bytes: one word, then 7 single bytes in the tail
    // loop.
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        w = ~w;
        std::memcpy(p + i, &w, 8);
    }
    for (; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(~p[i]);
}

// Maps each row in place with a map that undoes itself; a cancelled run
// maps the rows it did once more, so the picture is left as it was.
template <typename Row>
bool MapInPlace(CFaceImage& image, const Row& row)
{
    // One flag per row records which rows have been mapped, for the undo below.
    std::vector<std::uint8_t> done;
    try {
        done.assign(static_cast<std::size_t>(image.GetHeight()), 0);
    } catch (const std::bad_alloc&) {
        image.SetLastError("Not enough memory");
        return false;
    }
    const bool ok = kitops::ForEachRow(image, image.GetHeight(), image.GetWidth(), [&](int y) {
        row(image.GetBits(y));
        done[static_cast<std::size_t>(y)] = 1;
    });
    // On cancellation each finished row is mapped again; because the map is self-inverse, this
    // restores it.
    if (!ok)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (done[static_cast<std::size_t>(y)]) row(image.GetBits(y));
    return ok;
}

}  // namespace

bool CFaceImage::MapChannels(const char* operation, const std::uint8_t* red, const std::uint8_t* green,
                             const std::uint8_t* blue)
{
    if (!RequireValid(operation)) return false;
    // Maps that undo themselves (a negative) need no copy of the picture.
    if (m_bpp > 8 && SelfInverse(red) && SelfInverse(green) && SelfInverse(blue)) {
        const int width = m_width;
        const std::size_t bytes = static_cast<std::size_t>(width) * 3;
        // Only the row's width * 3 pixel bytes are touched.
        const bool ok = IsNegation(red) && IsNegation(green) && IsNegation(blue)
                            ? MapInPlace(*this, [bytes](std::uint8_t* p) { Invert(p, bytes); })
                            : MapInPlace(*this, [&](std::uint8_t* p) { MapRow(p, p, width, red, green, blue); });
        if (!ok) return false;
        SetProgress(100);
        return true;
    }
    // Other maps write into a new picture, so a cancelled run leaves this one as it was.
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
        // Pixel indices are copied unchanged; only the palette entries are mapped, with RGBQUAD
        // holding blue first.
        out.m_bits = m_bits;
        for (std::size_t i = 0; i < m_palette.size(); ++i) {
            const RGBQUAD q = m_palette[i];
            out.m_palette[i] = RGBQUAD{blue[q.rgbBlue], green[q.rgbGreen], red[q.rgbRed], q.rgbReserved};
        }
    } else {
        const bool ok = kitops::ForEachRow(*this, m_height, m_width, [&](int y) {
            MapRow(out.GetBits(y), GetBits(y), m_width, red, green, blue);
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
    // 255 - v is both self-inverse and a negation, so true-colour pictures take the Invert path.
    for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(255 - v);
    return MapChannels("Negative", table, table, table);
}

bool CFaceImage::Gamma(float gamma)
{
    if (!kitops::CheckReal(*this, "Gamma", "gamma", gamma, 1e-6, 100.0)) return false;
    std::uint8_t table[256];
    const double exponent = 1.0 / gamma;
    // Each value becomes round(255 * (v / 255)^(1 / gamma)). With gamma 2, v = 64 gives 255 *
    // 0.501 = 127.75, stored as 128, while 0 and 255 stay fixed. Gamma 1 gives the identity, which
    // is self-inverse and so is mapped in place.
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(v / 255.0, exponent)));
    return MapChannels("Gamma", table, table, table);
}

bool CFaceImage::ShiftRGB(long r, long g, long b)
{
    // Each shift must lie in -255..255.
    const long shift[3] = {r, g, b};
    for (long v : shift)
        if (v < -255 || v > 255) {
            SetLastError("ShiftRGB: shift out of range");
            return false;
        }
    std::uint8_t table[3][256];
    // Values are clamped to 0..255: a shift of 40 takes 230 to 255 and 10 to 50, and a shift of
    // -40 takes 10 to 0.
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 256; ++v) table[k][v] = static_cast<std::uint8_t>(std::clamp(v + shift[k], 0L, 255L));
    return MapChannels("ShiftRGB", table[0], table[1], table[2]);
}
