// Light: brightness and contrast.
#include "platform/image/faceimage.h"

bool CFaceImage::Light(long brightness, long contrast)
{
    if (!RequireValid("Light")) return false;
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v) {
        const long out = (v - 128) * (100 + contrast) / 100 + 128 + brightness;
        table[v] = static_cast<std::uint8_t>(out < 0 ? 0 : out > 255 ? 255 : out);
    }
    if (m_bpp <= 8) {
        for (RGBQUAD& q : m_palette) {
            q.rgbRed = table[q.rgbRed];
            q.rgbGreen = table[q.rgbGreen];
            q.rgbBlue = table[q.rgbBlue];
        }
        return true;
    }
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* p = GetBits(y);
        for (int i = 0; i < m_width * 3; ++i) p[i] = table[p[i]];
        if (!Step(y, m_height)) return false;
    }
    SetProgress(100);
    return true;
}
