// Helpers shared inside the kit (not installed for callers).
#pragma once

#include "platform/image/faceimage.h"

// An 8-bit picture whose palette entry i is grey (i, i, i): its indices are
// its grey values, so grey output formats and filters can use them directly.
inline bool HasIdentityGrayPalette(const CFaceImage& image)
{
    if (image.GetBpp() != 8) return false;
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD q = image.GetPaletteColor(static_cast<std::uint8_t>(i));
        if (q.rgbRed != i || q.rgbGreen != i || q.rgbBlue != i) return false;
    }
    return true;
}
