/*
 * Builds the MDI area's backdrop. The bundled JPEG is decoded with the imaging kit, colourised
 * with the workspace colour's hue at a saturation capped at 100, then converted to a QImage. A
 * failure in reading, decoding or colouring gives a null image. The caption helper returns a web
 * address's host plus one blank.
 */
#include "app/mdibackground.h"

#include "platform/image/faceimage.h"
#include "platform/image/formatids.h"
#include "platform/image/qtconvert.h"

#include <QFile>
#include <QUrl>

#include <algorithm>

QImage MakeMdiBackground(const QColor& workspace, const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QByteArray data = file.readAll();
    CFaceImage picture;
    if (!picture.Decode(reinterpret_cast<const std::uint8_t*>(data.constData()), size_t(data.size()), FORMAT_JPG))
        return QImage();
    RGBQUAD rgb;
    rgb.rgbRed = std::uint8_t(workspace.red());
    rgb.rgbGreen = std::uint8_t(workspace.green());
    rgb.rgbBlue = std::uint8_t(workspace.blue());
    // The kit's HSL lies in the same slots: red is hue, green saturation.
    RGBQUAD hsl = CFaceImage::RGBtoHSL(rgb);
    if (!picture.Colorize(hsl.rgbRed, std::min<std::uint8_t>(hsl.rgbGreen, 100), 1.0f))
        return QImage();
    return ToQImage(picture);
}

QString BackgroundCaption(const QString& webAddress)
{
    QString host = QUrl(webAddress).host();
    return host.isEmpty() ? QString() : host + ' ';
}
