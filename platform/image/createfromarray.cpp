// Pictures made from caller memory: pixel arrays.
#include <cstring>

#include "platform/image/faceimage.h"

// Copies caller rows into a fresh picture. bytesPerLine is the caller's row pitch, and flipImage
// takes the caller's rows in reverse order. A 32-bit source becomes 24-bit pixels plus an alpha
// channel, since Create turns a depth of 32 into that pair.
bool CFaceImage::CreateFromArray(const std::uint8_t* array, int width, int height, int bpp, int bytesPerLine,
                                 bool flipImage)
{
    if (!array || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) {
        Destroy();
        SetLastError("CreateFromArray: no pixels or unsupported depth");
        return false;
    }
    // A row must hold the packed pixels. A width of 10 at 4 bits needs (40 + 7) / 8 = 5 bytes.
    if (width > 0 && bytesPerLine < (static_cast<long long>(width) * bpp + 7) / 8) {
        Destroy();
        SetLastError("CreateFromArray: rows shorter than the width");
        return false;
    }
    if (!Create(width, height, bpp)) return false;
    const int srcRow = bytesPerLine;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = array + static_cast<std::size_t>(srcRow) * (flipImage ? height - 1 - y : y);
        std::uint8_t* dst = GetBits(y);
        if (bpp != 32) {
            // Only the packed bytes are copied, so any padding at the end of each picture row
            // stays zero.
            std::memcpy(dst, src, static_cast<std::size_t>((static_cast<long long>(width) * bpp + 7) / 8));
            continue;
        }
        std::uint8_t* alpha = AlphaGetPointer(0, y);
        for (int x = 0; x < width; ++x) {
            // The first three bytes of each 4-byte pixel are copied in the order given, and the
            // fourth goes to the alpha channel.
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
            alpha[x] = src[4 * x + 3];
        }
    }
    return true;
}
