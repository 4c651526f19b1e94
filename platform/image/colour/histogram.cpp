// Histogram: counts of each channel value.
#include <algorithm>
#include <cstring>

#include "platform/image/faceimage.h"

// Each non-null array must hold 256 longs and is cleared before counting. The grey count uses
// GrayOf of each pixel's colour. Returns the largest single count in any array given, or 0 on
// failure.
long CFaceImage::Histogram(long* red, long* green, long* blue, long* gray, long colourSpace)
{
    if (!RequireValid("Histogram")) return 0;
    if (colourSpace != 0) {
        SetLastError("Histogram: only the RGB colour space is supported");
        return 0;
    }
    long* const arrays[4] = {red, green, blue, gray};
    for (long* a : arrays)
        if (a) std::memset(a, 0, 256 * sizeof(long));
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const RGBQUAD c = GetPixelColor(x, y, false);
            if (red) ++red[c.rgbRed];
            if (green) ++green[c.rgbGreen];
            if (blue) ++blue[c.rgbBlue];
            if (gray) ++gray[GrayOf(c.rgbRed, c.rgbGreen, c.rgbBlue)];
        }
    // Stays 0 when every array is null.
    long most = 0;
    for (long* a : arrays)
        if (a) most = std::max(most, *std::max_element(a, a + 256));
    return most;
}
