// Palette indices inside one row of packed pixels (1, 4 or 8 bits each).
#pragma once

#include <cstdint>

// A 4-bit pixel at even x sits in the high nibble. A 1-bit pixel at x = 0 is the top bit of its
// byte, so x = 3 reads bit 4 of byte 0.
inline std::uint8_t RowIndex(const std::uint8_t* row, int bpp, int x)
{
    switch (bpp) {
    case 8: return row[x];
    case 4: return static_cast<std::uint8_t>((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
    default: return static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
    }
}

inline void SetRowIndex(std::uint8_t* row, int bpp, int x, std::uint8_t index)
{
    switch (bpp) {
    case 8: row[x] = index; break;
    case 4: {
        const int shift = (x & 1) ? 0 : 4;
        // Only this pixel's nibble is cleared, and the index is masked to 4 bits, so the
        // neighbouring pixel in the same byte is kept.
        row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & ~(0x0F << shift)) | ((index & 0x0F) << shift));
        break;
    }
    default: {
        const int shift = 7 - (x & 7);
        row[x >> 3] = static_cast<std::uint8_t>((row[x >> 3] & ~(1 << shift)) | ((index & 1) << shift));
        break;
    }
    }
}
