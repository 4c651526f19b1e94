// DrawStringEx and InitTextInfo: the text stamp, drawn with Qt on a copy of
// the part of the picture it covers.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"

namespace {

// The magnitude of lfHeight is taken as a pixel size: 0 becomes 16, and larger values are capped
// at 4000. A weight above 0 is clamped to 100–900, while 0 or below keeps the font's default. The
// face name is read up to its first NUL or the end of the array.
QFont FontOf(const LOGFONT& lf)
{
    QFont font(QString::fromUtf8(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, sizeof lf.lfFaceName))));
    // In 64 bits: the magnitude of INT_MIN has no int.
    const std::int64_t size = std::abs(std::int64_t(lf.lfHeight));
    const int height = size == 0 ? 16 : static_cast<int>(std::min<std::int64_t>(4000, size));
    font.setPixelSize(height);
    if (lf.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

QColor ColourOf(COLORREF c, double alpha = 1.0)
{
    QColor q(GetRValue(c), GetGValue(c), GetBValue(c));
    q.setAlphaF(static_cast<float>(alpha));
    return q;
}

}  // namespace

// Resets every field to its default and then sets a sample text. The value 1 in align centres the
// text, since only 0 and 2 choose left or right.
void CFaceImage::InitTextInfo(tagTextInfo* info)
{
    if (!info) return;
    *info = tagTextInfo{};
    std::strcpy(info->text, "text");
    info->lfont.lfHeight = -36;
    info->lfont.lfWeight = 400;
    info->lfont.lfCharSet = 238;
    std::strcpy(info->lfont.lfFaceName, "Arial");
    info->fcolor = RGB(255, 255, 160);
    info->align = 1;
    info->opaque = 1;
    info->bcolor = RGB(32, 96, 0);
    info->b_opacity = 0.0f;
    info->b_outline = 0;
    info->b_round = 25;
}

bool CFaceImage::DrawStringEx(long x, long y, const tagTextInfo* info, bool setAlpha)
{
    if (!RequireValid("DrawStringEx")) return false;
    if (!info) {
        SetLastError("DrawStringEx: no text settings");
        return false;
    }
    // A background opacity outside 0 to 1 is rejected before any drawing.
    if (!kitops::CheckReal(*this, "DrawStringEx", "background opacity", info->b_opacity, 0.0, 1.0)) return false;
    // Font metrics and text painting need a QGuiApplication. A plain core application, or none at
    // all, fails here with a message instead.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        SetLastError("DrawStringEx: drawing text needs the application's fonts");
        return false;
    }
    // Reads at most one byte less than the array, stopping at the first NUL.
    const QString text = QString::fromUtf8(info->text, static_cast<int>(strnlen(info->text, sizeof info->text - 1)));
    // Both "\r\n" and "\n" end a line; a trailing newline adds an empty line that still counts in
    // the height.
    const QStringList lines = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    const QFont font = FontOf(info->lfont);
    const QFontMetrics metrics(font);
    int blockWidth = 0;
    for (const QString& line : lines) blockWidth = std::max(blockWidth, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    const int blockHeight = lineHeight * static_cast<int>(lines.size());
    // A margin is added only when there is a background: a quarter of the line height, but at
    // least 2, plus the outline width. A 40-pixel line with no outline gets 10.
    const int margin = info->opaque ? std::max(2, lineHeight / 4) + info->b_outline : 0;

    // The box in picture coordinates (rows from the top), before clipping.
    // A box is narrower than 2^31, so a position past 2^40 is as far off the
    // picture as LONG_MAX, and the sums below cannot overflow.
    constexpr std::int64_t kFar = std::int64_t(1) << 40;
    const std::int64_t px = std::clamp<std::int64_t>(x, -kFar, kFar), py = std::clamp<std::int64_t>(y, -kFar, kFar);
    const std::int64_t boxW = std::int64_t(blockWidth) + 2 * margin;
    const std::int64_t boxH = std::int64_t(blockHeight) + 2 * margin;
    // x anchors the box horizontally: it is the left edge for align 0, the right edge for 2 and
    // the centre otherwise. y is always the top edge.
    std::int64_t left = px - boxW / 2;
    if (info->align == 0) left = px;
    else if (info->align == 2) left = px - boxW;
    const std::int64_t top = py;
    // This is the visible part of the box. A box wholly off the picture leaves it empty, so only
    // the copy is made and adopted.
    const std::int64_t x0 = std::max<std::int64_t>(left, 0), y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t x1 = std::min<std::int64_t>(left + boxW, m_width);
    const std::int64_t y1 = std::min<std::int64_t>(top + boxH, m_height);

    // Drawing goes onto a 24-bit copy that Adopt takes over at the end, so any failure before that
    // leaves the picture as it was.
    CFaceImage out;
    if (!kitops::CopyAs24(*this, out)) return false;
    if (x0 < x1 && y0 < y1) {
        // Paint the visible part of the box on a transparent layer, then blend it in.
        const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
        QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull()) {
            SetLastError("Not enough memory");
            return false;
        }
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // Shifts the painter so the clipped part of the box falls outside the layer.
            p.translate(static_cast<double>(left - x0), static_cast<double>(top - y0));
            if (info->opaque) {
                // A stroke is centred on its path, so insetting by half the outline width keeps
                // the outline inside the box.
                const double inset = info->b_outline / 2.0;
                const QRectF box(inset, inset, boxW - 2 * inset, boxH - 2 * inset);
                // b_round is a percentage of the box height, capped at 50, where the ends become
                // half circles.
                const double radius = box.height() * std::min<int>(info->b_round, 50) / 100.0;
                QPainterPath path;
                path.addRoundedRect(box, radius, radius);
                // The opacity setting is inverted: 0 gives a solid background and 1 an invisible
                // one.
                p.fillPath(path, ColourOf(info->bcolor, 1.0 - info->b_opacity));
                if (info->b_outline) p.strokePath(path, QPen(ColourOf(info->fcolor), info->b_outline));
            }
            p.setFont(font);
            p.setPen(ColourOf(info->fcolor));
            const int flags = info->align == 0 ? Qt::AlignLeft : info->align == 2 ? Qt::AlignRight : Qt::AlignHCenter;
            // Each line gets a rectangle as wide as the block, so the alignment applies within the
            // block.
            for (int i = 0; i < lines.size(); ++i)
                p.drawText(QRect(margin, margin + i * lineHeight, blockWidth, lineHeight), flags | Qt::AlignTop,
                           lines[i]);
        }
        const bool alpha = setAlpha && out.AlphaIsValid();
        for (int row = 0; row < h; ++row) {
            const QRgb* src = reinterpret_cast<const QRgb*>(layer.constScanLine(row));
            // Layer rows run top-down, so layer row 0 lands on kit row m_height - 1 - y0.
            const int ky = m_height - 1 - static_cast<int>(y0) - row;  // kit rows count from the bottom
            std::uint8_t* d = out.GetBits(ky) + 3 * x0;
            std::uint8_t* da = alpha ? out.AlphaGetPointer(x0, ky) : nullptr;
            for (int col = 0; col < w; ++col, d += 3) {
                const QRgb s = src[col];
                const int a = qAlpha(s);
                if (a == 0) continue;
                // Premultiplied: out = s + d * (255 - a) / 255.
                d[0] = static_cast<std::uint8_t>(qBlue(s) + (d[0] * (255 - a) + 127) / 255);
                d[1] = static_cast<std::uint8_t>(qGreen(s) + (d[1] * (255 - a) + 127) / 255);
                d[2] = static_cast<std::uint8_t>(qRed(s) + (d[2] * (255 - a) + 127) / 255);
                // The alpha channel is blended the same way, but only when setAlpha is given and
                // the copy has an alpha channel.
                if (da) da[col] = static_cast<std::uint8_t>(a + (da[col] * (255 - a) + 127) / 255);
            }
        }
    }
    SetProgress(100);
    Adopt(out);
    return true;
}
