/*
 * Paint fills the background, turns the position into a pixel span along the bar and hands it to
 * DrawGradientBar and DrawLabel. DrawGradientBar cuts the span into one band per pair of
 * neighbouring colour stops, and DrawGradientBand fills each band in solid steps. BarToClient maps
 * every span to widget pixels by the vertical and reverse bits. Every position setter ends in
 * SetPosBase, which clamps and repaints; in snake mode MoveSnake first moves the segment's head
 * and tail.
 */
#include "platform/ui/bandprogressctrl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstdlib>

namespace {
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// Bar coordinates use only the horizontal extent.
QRect Span(int a, int b)
{
    // The span [a, b) becomes a rectangle of width b - a; when b <= a that width is zero or
    // negative, which the label code tests to skip an empty bar.
    return QRect(QPoint(a, 0), QPoint(b - 1, 0));
}
int SpanEnd(const QRect& r)
{
    return r.left() + r.width();
}
}  // namespace

CBandProgressCtrl::CBandProgressCtrl(QWidget* parent) : QFrame(parent)
{
    QPalette pal = QApplication::palette();
    COLORREF caption = FromQColor(pal.color(QPalette::Active, QPalette::Highlight));
    m_colors = {caption, caption};
    m_bkColor = FromQColor(pal.color(QPalette::Button));
    m_textColorBar = FromQColor(pal.color(QPalette::Active, QPalette::HighlightedText));
    m_textColorBk = FromQColor(pal.color(QPalette::ButtonText));
    // Paint fills the whole contents rectangle first, so Qt need not erase the widget before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CBandProgressCtrl::SetBarColors(std::initializer_list<COLORREF> colors)
{
    // Fewer than two stops would leave no band to draw, so such a call keeps the current colours.
    if (colors.size() < 2)
        return;
    m_colors.assign(colors.begin(), colors.end());
    update();
}

COLORREF CBandProgressCtrl::SetBarColor(COLORREF end, COLORREF start)
{
    // An end of 0 repeats start, so both stops match and the bar is one colour; the call returns
    // CLR_DEFAULT, not the old colour.
    m_colors = {start, end ? end : start};
    update();
    return CLR_DEFAULT;
}

COLORREF CBandProgressCtrl::SetBkColor(COLORREF color)
{
    m_bkColor = color;
    update();
    return CLR_DEFAULT;
}

void CBandProgressCtrl::ModifyStyle(unsigned remove, unsigned add)
{
    m_style = (m_style & ~remove) | add;
    update();
}

void CBandProgressCtrl::SetWindowText(const CString& text)
{
    m_text = text;
    update();
}

void CBandProgressCtrl::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    // std::clamp needs its low bound first, so min and max let a reversed range, upper below
    // lower, clamp too.
    m_pos = std::clamp(m_pos, std::min(lower, upper), std::max(lower, upper));
    update();
}

void CBandProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CBandProgressCtrl::SetPosBase(int pos)
{
    int old = m_pos;
    // Returns the old position and repaints only when the clamped value changed.
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if (m_pos != old)
        update();
    return old;
}

int CBandProgressCtrl::SetPos(int pos)
{
    int result;
    if (MoveSnake(pos, false, result))
        return result;
    return SetPosBase(pos);
}

int CBandProgressCtrl::OffsetPos(int delta)
{
    int result;
    if (MoveSnake(delta, true, result))
        return result;
    return SetPosBase(m_pos + delta);
}

int CBandProgressCtrl::SetStep(int step)
{
    int old = m_step;
    m_step = step;
    return old;
}

int CBandProgressCtrl::StepIt()
{
    int result;
    if (MoveSnake(m_step, true, result))
        return result;
    // The common control starts over from the lower bound past the end.
    int next = m_pos + m_step;
    // Example: range 0..100, position 95, step 10 gives 105, which wraps to 5; a negative step
    // never wraps and is only clamped.
    if (next > m_upper)
        next = m_lower + (next - m_upper);
    return SetPosBase(next);
}

bool CBandProgressCtrl::MoveSnake(int value, bool relative, int& result)
{
    if (!(m_style & BPS_SNAKE))
        return false;
    int head;
    if (relative) {
        head = m_pos;
        // While the position is pinned at m_upper the head lies past it, at tail plus length, so
        // stepping goes on from there; the sign of value is dropped, so the head only moves
        // forward.
        if (head == m_upper && head < m_snakeTail + m_snakeLength)
            head = m_snakeTail + m_snakeLength;
        head += std::abs(value);
    } else {
        head = value;
    }
    // The head may run one length past m_upper so the tail reaches the end too. Example: range
    // 0..100, length 40, tail 90, step 10: head 140, tail 100; the next step gives 150, past 140,
    // so the head wraps to 10, the tail to 0 and BPS_REVERSE flips.
    int limit = m_upper + m_snakeLength;
    if (head > limit) {
        head = std::min(m_lower + (head - limit), limit);
        m_style ^= BPS_REVERSE;
    } else if (head >= m_upper) {
        update();
    }
    m_snakeTail = std::max(head - m_snakeLength, m_lower);
    // The stored position stays clamped, so while the head is past m_upper the bar is drawn from
    // the tail up to m_upper only.
    result = SetPosBase(head);
    update();
    return true;
}

QRect CBandProgressCtrl::BarToClient(const BandDrawInfo& info, QRect bar)
{
    int a = bar.left(), b = SpanEnd(bar);
    const QRect& c = info.client;
    int cl = c.left(), cr = c.left() + c.width(), ct = c.top(), cb = c.top() + c.height();
    // Spans count from where the bar grows: the bottom when vertical, the right when reversed.
    // Example: client 200 wide at x 0, span [0, 50) gives x 0..49, or 150..199 reversed.
    if (info.style & PBS_VERTICAL) {
        if (info.style & BPS_REVERSE)
            return QRect(QPoint(cl, ct + a), QPoint(cr - 1, ct + b - 1));
        return QRect(QPoint(cl, cb - b), QPoint(cr - 1, cb - a - 1));
    }
    if (info.style & BPS_REVERSE)
        return QRect(QPoint(cr - b, ct), QPoint(cr - a - 1, cb - 1));
    return QRect(QPoint(cl + a, ct), QPoint(cl + b - 1, cb - 1));
}

void CBandProgressCtrl::paintEvent(QPaintEvent*)
{
    // Qt composes the widget off screen and copies it once: no flicker.
    QPainter p(this);
    // contentsRect leaves out the frame, which drawFrame then paints over the border.
    Paint(p, contentsRect());
    drawFrame(&p);
}

QImage CBandProgressCtrl::Render(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // A painter on an image starts with the application font, so the widget's font is set to
    // measure the label as on screen.
    p.setFont(font());
    Paint(p, QRect(QPoint(0, 0), size));
    return image;
}

void CBandProgressCtrl::Paint(QPainter& p, QRect client)
{
    p.fillRect(client, ToQColor(m_bkColor));
    // An empty range has no bar length: only the background.
    if (m_upper == m_lower || m_pos < std::min(m_lower, m_upper) || m_pos > std::max(m_lower, m_upper))
        return;
    BandDrawInfo info{&p, m_style, client, m_pos, m_lower, m_upper};
    int length = (m_style & PBS_VERTICAL) ? client.height() : client.width();
    double range = static_cast<double>(m_upper - m_lower);
    // Example: width 200, range 0..100, position 25 gives barEnd 50; with upper below lower both
    // differences are negative and the ratio stays positive.
    int barEnd = static_cast<int>(length * (m_pos - m_lower) / range);
    int barStart = (m_style & BPS_SNAKE) ? static_cast<int>(length * (m_snakeTail - m_lower) / range) : 0;
    QRect full = Span(0, length);
    QRect bar = Span(barStart, barEnd);
    // BPS_RUBBER_BAR stretches all stops over the drawn bar; otherwise the gradient covers the
    // full length and is clipped, so a pixel's colour depends only on its place.
    DrawGradientBar(info, (m_style & BPS_RUBBER_BAR) ? bar : full, bar);
    DrawLabel(info, full, bar);
}

void CBandProgressCtrl::DrawGradientBar(const BandDrawInfo& info, QRect span, QRect clip)
{
    // Example: three stops over 0..200 give bands [0, 100) and [100, 200); the last band ends at
    // the span end to absorb rounding, and a clip of [0, 50) draws half the first band, then
    // stops.
    int bands = static_cast<int>(m_colors.size()) - 1;
    if (bands < 1)
        return;
    int spanLeft = span.left(), spanRight = SpanEnd(span);
    int clipLeft = clip.left(), clipRight = SpanEnd(clip);
    float w = static_cast<float>(spanRight - spanLeft) / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i) {
        int left = spanLeft + static_cast<int>(static_cast<float>(i) * w);
        int right = (i == bands - 1) ? spanRight : spanLeft + static_cast<int>(static_cast<float>(i + 1) * w);
        if (right < clipLeft)
            continue;
        int cl = std::max(left, clipLeft), cr = std::min(right, clipRight);
        if (cr > cl)
            DrawGradientBand(info, Span(left, right), Span(cl, cr), m_colors[i], m_colors[i + 1]);
        if (cr >= clipRight)
            break;
    }
}

void CBandProgressCtrl::DrawGradientBand(const BandDrawInfo& info, QRect band, QRect clip, COLORREF start, COLORREF end)
{
    int dr = GetRValue(end) - GetRValue(start);
    int dg = GetGValue(end) - GetGValue(start);
    int db = GetBValue(end) - GetBValue(start);
    int bandLeft = band.left(), bandRight = SpanEnd(band), width = bandRight - bandLeft;
    // One step per unit of the largest channel change, at most one per pixel, at least one.
    // Example: black to red over 100 pixels gives 100 one-pixel steps, red rising 2.55 each, the
    // last at 252.
    int steps = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
    if (width < steps)
        steps = width;
    if (steps == 0)
        steps = 1;
    double ir = static_cast<double>(dr) / steps, ig = static_cast<double>(dg) / steps, ib = static_cast<double>(db) / steps;
    double stepWidth = static_cast<double>(width) / steps;
    int clipLeft = clip.left(), clipRight = SpanEnd(clip);
    for (int i = 0; i < steps; ++i) {
        int left = bandLeft + static_cast<int>(i * stepWidth);
        int right = (i == steps - 1) ? bandRight : bandLeft + static_cast<int>((i + 1) * stepWidth);
        if (right < clipLeft)
            continue;
        int cl = std::max(left, clipLeft), cr = std::min(right, clipRight);
        if (cr > cl) {
            QColor c(static_cast<int>(GetRValue(start) + i * ir) & 0xFF, static_cast<int>(GetGValue(start) + i * ig) & 0xFF,
                     static_cast<int>(GetBValue(start) + i * ib) & 0xFF);
            info.dc->fillRect(BarToClient(info, Span(cl, cr)), c);
        }
        if (right >= clipRight)
            break;
    }
}

QString CBandProgressCtrl::FormatLabel(const BandDrawInfo& info, float value)
{
    // The value is truncated: 42.9 shows as 42.
    QString number = QString::number(static_cast<int>(value));
    if (!m_text.IsEmpty()) {
        // The text is a pattern with one "%d", never a printf format.
        QString format = QString::fromUtf8(m_text.GetString());
        int at = format.indexOf("%d");
        // Only the first "%d" is replaced, then each "%%" becomes "%": "Done %d%%" with 42 gives
        // "Done 42%".
        if (at >= 0)
            format.replace(at, 2, number);
        format.replace("%%", "%");
        return format;
    }
    // Without a text, exactly one show bit must be set; otherwise the label is empty and DrawLabel
    // draws nothing.
    unsigned kind = info.style & (BPS_SHOW_PERCENT | BPS_SHOW_POSITION);
    if (kind == BPS_SHOW_PERCENT)
        return number + "%";
    if (kind == BPS_SHOW_POSITION)
        return number;
    return QString();
}

void CBandProgressCtrl::DrawLabel(const BandDrawInfo& info, QRect fullLength, QRect bar)
{
    unsigned kind = info.style & (BPS_SHOW_PERCENT | BPS_SHOW_POSITION);
    if (!kind)
        return;
    float value = 0.0f;
    if (kind == BPS_SHOW_PERCENT)
        value = static_cast<float>(info.pos - info.lower) * 100.0f / static_cast<float>(info.upper - info.lower);
    else if (kind == BPS_SHOW_POSITION)
        value = static_cast<float>(info.pos);
    QString text = FormatLabel(info, value);
    if (text.isEmpty())
        return;
    QPainter& p = *info.dc;
    p.save();
    QFontMetrics fm(p.font());
    int cx = fm.horizontalAdvance(text), cy = fm.height();
    QRect r;
    // Tied text sits inside the bar and is dropped when the bar is empty or shorter than the text
    // along its length.
    if (info.style & BPS_TIED_TEXT) {
        r = BarToClient(info, bar);
        int along = (info.style & PBS_VERTICAL) ? r.height() : r.width();
        int need = (info.style & PBS_VERTICAL) ? cy : cx;
        if (bar.width() <= 0 || along < need) {
            p.restore();
            return;
        }
    } else {
        r = info.client;
    }
    // The origin is the text's bottom centre, by default half a text height below the middle,
    // which centres the text. Example: 200 pixels wide at x 0, 40-pixel text, BPS_TEXT_LEFT:
    // origin x 20, text over 0..40.
    int xOffset = 0, yOffset = cy;
    int rl = r.left(), rr = r.left() + r.width(), rt = r.top(), rb = r.top() + r.height();
    if (info.style & BPS_TEXT_LEFT)
        xOffset += rl - rr + cx;
    if (info.style & BPS_TEXT_RIGHT)
        xOffset += rr - rl - cx;
    if (info.style & BPS_TEXT_TOP)
        yOffset += rt - rb + cy;
    if (info.style & BPS_TEXT_BOTTOM)
        yOffset += rb - rt - cy;
    QPoint origin(rl + (rr - rl + xOffset) / 2, rt + (rb - rt + yOffset) / 2);
    if (info.style & BPS_TIED_TEXT) {
        p.setPen(ToQColor(m_textColorBar));
        DrawClippedLabel(info, bar, text, origin);
    } else {
        // Untied text is drawn twice at one origin: in the background text colour over the full
        // length, then in the bar text colour clipped to the bar.
        p.setPen(ToQColor(m_textColorBk));
        DrawClippedLabel(info, fullLength, text, origin);
        if (m_textColorBk != m_textColorBar) {
            p.setPen(ToQColor(m_textColorBar));
            DrawClippedLabel(info, bar, text, origin);
        }
    }
    p.restore();
}

void CBandProgressCtrl::DrawClippedLabel(const BandDrawInfo& info, QRect bar, const QString& text, QPoint origin)
{
    QRect clip = BarToClient(info, bar);
    if (bar.width() <= 0 || clip.isEmpty())
        return;
    QPainter& p = *info.dc;
    p.save();
    p.setClipRect(clip);
    // Centred horizontally on the origin, the text's bottom on it.
    QFontMetrics fm(p.font());
    int cx = fm.horizontalAdvance(text);
    p.drawText(origin.x() - cx / 2, origin.y() - fm.descent(), text);
    p.restore();
}
