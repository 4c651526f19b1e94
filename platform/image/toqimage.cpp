// The picture as a QImage for painting.
#include <QImage>

#include "platform/image/faceimage.h"

// Builds a 32-bit QImage with the rows flipped, because kit rows count from the bottom. The format
// is ARGB when there is an alpha channel, palette alpha or a transparent index, and RGB32
// otherwise.
QImage CFaceImage::ToQImage() const
{
    if (!IsValid()) return QImage();
    const bool palAlpha = m_bpp <= 8 && m_alphaPalette;
    const bool hasAlpha = AlphaIsValid() || palAlpha || (m_bpp <= 8 && m_transIndex >= 0);
    QImage out(m_width, m_height, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull()) return out;

    // Palette pictures map through a table of ready colours.
    QRgb table[256];
    // The palette entry at m_transIndex is forced fully transparent, whatever its stored alpha.
    for (int i = 0; i < GetNumColors(); ++i) {
        const RGBQUAD c = m_palette[i];
        int a = palAlpha ? c.rgbReserved : 255;
        if (i == m_transIndex) a = 0;
        table[i] = qRgba(c.rgbRed, c.rgbGreen, c.rgbBlue, a);
    }
    for (int y = 0; y < m_height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(m_height - 1 - y));
        const std::uint8_t* src = GetBits(y);
        const std::uint8_t* alpha = AlphaIsValid() ? m_alpha.data() + static_cast<std::size_t>(y) * m_width : nullptr;
        for (int x = 0; x < m_width; ++x) {
            QRgb c;
            // Pixels in 24-bit rows are stored blue, green, red.
            if (m_bpp == 24) c = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            else c = table[GetPixelIndex(x, y)];
            if (alpha) {
                // Scales the colour's alpha by the pixel's alpha and then by m_alphaMax, dividing
                // as it goes. For 255, 128 and 255 this gives 255·128/255 = 128, and then
                // 128·255/255 = 128.
                const int a = qAlpha(c) * alpha[x] / 255 * m_alphaMax / 255;
                c = qRgba(qRed(c), qGreen(c), qBlue(c), a);
            }
            line[x] = c;
        }
    }
    return out;
}
