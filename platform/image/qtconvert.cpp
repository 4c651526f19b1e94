/*
 * Converts between the kit's pictures and QImage in both directions. Kit row y maps to QImage line
 * height - 1 - y, so the kit's rows run from the bottom. Palette pictures go through a table of
 * ready QRgb colours. Alpha comes from the palette, the transparent index and the alpha plane.
 */
#include "platform/image/qtconvert.h"

#include "platform/image/faceimage.h"

QImage ToQImage(const CFaceImage& picture)
{
    if (!picture.IsValid()) return QImage();
    const int width = picture.GetWidth(), height = picture.GetHeight(), bpp = picture.GetBpp();
    const long transIndex = picture.GetTransIndex();
    const bool palAlpha = bpp <= 8 && picture.AlphaPaletteIsEnabled();
    // A transparent index gives alpha only to palette pictures.
    const bool hasAlpha = picture.AlphaIsValid() || palAlpha || (bpp <= 8 && transIndex >= 0);
    const int alphaMax = picture.AlphaGetMax();
    QImage out(width, height, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A null image from a failed allocation is returned as it is.
    if (out.isNull()) return out;

    // Palette pictures map through a table of ready colours.
    QRgb table[256] = {};
    const RGBQUAD* palette = picture.GetPalette();
    for (int i = 0; palette && i < picture.GetNumColors(); ++i) {
        const RGBQUAD c = palette[i];
        int a = palAlpha ? c.rgbReserved : 255;
        // The transparent index overrides any alpha palette entry.
        if (i == transIndex) a = 0;
        table[i] = qRgba(c.rgbRed, c.rgbGreen, c.rgbBlue, a);
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(height - 1 - y));
        const std::uint8_t* src = picture.GetBits(y);
        for (int x = 0; x < width; ++x) {
            QRgb c;
            if (bpp == 24) c = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            else c = table[picture.GetPixelIndex(x, y)];
            if (picture.AlphaIsValid()) {
                // Palette alpha, pixel alpha and AlphaGetMax are multiplied, each step divided by
                // 255 and truncated. Example: 255, 128 and 255 give 128.
                const int a = qAlpha(c) * picture.AlphaGet(x, y) / 255 * alphaMax / 255;
                c = qRgba(qRed(c), qGreen(c), qBlue(c), a);
            }
            line[x] = c;
        }
    }
    return out;
}

bool CreateFromQImage(CFaceImage& picture, const QImage& image)
{
    if (image.isNull()) {
        picture.Destroy();
        picture.SetLastError("No picture");
        return false;
    }
    const bool alpha = image.hasAlphaChannel();
    // Converting to a 32-bit format lets every line be read as QRgb values.
    const QImage src = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (!picture.Create(src.width(), src.height(), alpha ? 32 : 24)) return false;
    for (int y = 0; y < src.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(src.height() - 1 - y));
        std::uint8_t* dst = picture.GetBits(y);
        std::uint8_t* a = alpha ? picture.AlphaGetPointer(0, y) : nullptr;
        for (int x = 0; x < src.width(); ++x) {
            dst[3 * x] = static_cast<std::uint8_t>(qBlue(line[x]));
            dst[3 * x + 1] = static_cast<std::uint8_t>(qGreen(line[x]));
            dst[3 * x + 2] = static_cast<std::uint8_t>(qRed(line[x]));
            if (a) a[x] = static_cast<std::uint8_t>(qAlpha(line[x]));
        }
    }
    return true;
}
