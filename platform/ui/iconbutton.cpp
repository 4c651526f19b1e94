/*
 * Draws a QPushButton entirely by hand, and style bits make it act as a push button, check box or
 * radio button. ApplyStyle turns the bits into kind, caption alignment and border. SetButtonIcons
 * stores the icons, and PlaceIcon, which runs again on each resize, works out the icon rectangle
 * that paintEvent draws into and takes out of the caption area. The mouse, key and focus handlers
 * keep the hot, tracking, pushed and checked flags that paintEvent reads to pick fill, border,
 * icon and corner marks.
 */
#include "platform/ui/iconbutton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kIconSize = 16;
}

CIconButton::CIconButton(const QString& text, QWidget* parent, unsigned style) : QPushButton(text, parent)
{
    ApplyStyle(style);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void CIconButton::ApplyStyle(unsigned style)
{
    m_bPushLike = (style & BS_PUSHLIKE) != 0;
    m_bFlat = (style & BS_FLAT) != 0;
    // BS_CENTER covers both alignment bits, so the mask gives BS_LEFT, BS_RIGHT, both or neither,
    // and the last two are centred.
    unsigned h = style & BS_CENTER;
    m_textAlign = Qt::AlignVCenter | (h == BS_LEFT ? Qt::AlignLeft : h == BS_RIGHT ? Qt::AlignRight : Qt::AlignHCenter);
    // The check-box bits are tested first. For BS_AUTORADIOBUTTON | BS_LEFT = 0x0109 the low byte
    // 0x09 gives (low & 3) == 1 and then (low & 9) == 9, so the button becomes a left-aligned
    // radio.
    unsigned low = style & 0xFF;
    if ((low & 3) == 3)
        m_nKind = CheckBox;
    else if ((low & 9) == 9)
        m_nKind = Radio;
    else {
        // A push button is always push-like.
        m_nKind = Push;
        m_bPushLike = true;
    }
    // Only push-like buttons get the one-pixel border.
    m_nBorder = m_bPushLike ? 1 : 0;
}

void CIconButton::SetIconButtonStyle(unsigned style, bool redraw)
{
    ApplyStyle(style);
    if (m_nKind == Push)
        m_bChecked = false;
    if (redraw)
        update();
}

void CIconButton::SetButtonIcons(const QIcon& normal, int align, const QIcon& pressed, const QIcon& hot)
{
    m_iconNormal = QIcon();
    m_iconPressed = QIcon();
    m_iconHot = QIcon();
    m_rcIcon = QRect();
    if (normal.isNull())
        return;
    m_iconNormal = normal;
    m_nAlign = align == IconLeft || align == IconRight ? align : IconAbove;
    m_iconPressed = pressed.isNull() ? normal : pressed;
    m_iconHot = hot.isNull() ? normal : hot;
    PlaceIcon();
    update();
}

void CIconButton::PlaceIcon()
{
    if (m_iconNormal.isNull())
        return;
    // Example: a 60 by 40 button with the icon above gets x = 30 - 8 = 22 and y = 20 - 16 = 4, so
    // the icon covers rows 4 to 19 and ends at the middle line.
    int w = width(), h = height();
    int x, y;
    if (m_nAlign == IconLeft) {
        x = m_nMargin;
        y = std::max(0, h / 2 - kIconSize / 2);
    } else if (m_nAlign == IconRight) {
        x = w - kIconSize - m_nMargin;
        y = std::max(0, h / 2 - kIconSize / 2);
    } else {
        x = std::max(0, w / 2 - kIconSize / 2);
        // The icon ends at the middle line; the caption goes below it.
        y = std::max(0, h / 2 - kIconSize);
    }
    m_rcIcon = QRect(x, y, kIconSize, kIconSize);
}

void CIconButton::resizeEvent(QResizeEvent* e)
{
    QPushButton::resizeEvent(e);
    PlaceIcon();
}

void CIconButton::SetCheck(int state)
{
    bool was = m_bChecked;
    m_bChecked = m_nKind != Push && state != 0;
    // A radio that becomes checked unchecks every other radio CIconButton that is a direct child
    // of the same parent. Until those queued calls run, two radios can read as checked.
    if (m_nKind == Radio && m_bChecked && !was && parentWidget()) {
        // The other radio buttons of the group uncheck themselves after this
        // call, as a posted notice.
        for (CIconButton* other : parentWidget()->findChildren<CIconButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != this && other->m_nKind == Radio)
                QMetaObject::invokeMethod(other, [other] { other->Uncheck(); }, Qt::QueuedConnection);
    }
    update();
}

void CIconButton::Uncheck()
{
    if (m_bChecked) {
        m_bChecked = false;
        update();
    }
}

void CIconButton::Toggle()
{
    // A radio only ever sets itself, so clicking a checked radio keeps it checked.
    if (m_nKind == CheckBox)
        SetCheck(!m_bChecked);
    else if (m_nKind == Radio)
        SetCheck(1);
}

void CIconButton::enterEvent(QEnterEvent* e)
{
    if (!m_bTracking) {
        m_bHot = true;
        update();
    }
    QPushButton::enterEvent(e);
}

void CIconButton::leaveEvent(QEvent* e)
{
    m_bHot = false;
    update();
    QPushButton::leaveEvent(e);
}

void CIconButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_bHot = false;
        m_bTracking = true;
        m_bPushed = true;
    }
    QPushButton::mousePressEvent(e);
    update();
}

void CIconButton::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bTracking) {
        // While tracking, the button pops up when dragged out and sinks again when dragged back
        // in.
        bool inside = rect().contains(e->position().toPoint());
        if (inside != m_bPushed) {
            m_bPushed = inside;
            update();
        }
    } else if (!m_bHot && rect().contains(e->position().toPoint())) {
        m_bHot = true;
        update();
    }
    QPushButton::mouseMoveEvent(e);
}

void CIconButton::mouseReleaseEvent(QMouseEvent* e)
{
    // Only check boxes and radios toggle, and only on a release inside after a tracked press; push
    // clicks come from QPushButton.
    if (e->button() == Qt::LeftButton) {
        if (m_nKind != Push && m_bTracking && rect().contains(e->position().toPoint()))
            Toggle();
        m_bTracking = false;
        m_bPushed = false;
    }
    QPushButton::mouseReleaseEvent(e);
    update();
}

void CIconButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A second press, as the system sends it.
    mousePressEvent(e);
}

void CIconButton::keyPressEvent(QKeyEvent* e)
{
    // Auto-repeats are ignored, so a held space toggles once.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat())
        Toggle();
    QPushButton::keyPressEvent(e);
}

void CIconButton::focusOutEvent(QFocusEvent* e)
{
    // Ends a press that lost focus, so the button is not left drawn down.
    m_bTracking = false;
    m_bPushed = false;
    QPushButton::focusOutEvent(e);
}

void CIconButton::DrawCornerMarks(QPainter& p, QColor colour, int d) const
{
    if (!m_bCornerMarks)
        return;
    // a is the inset from the edges and b and c set the arm lengths. pl keeps the marks of
    // push-like buttons clear of the border, and d shifts every mark right and down.
    const int a = 3, b = 4, c = 3, pl = m_bPushLike ? 1 : 0;
    int f = a + d, g = a + c + d + 1;
    int l = width() - pl - a - 1 + d, o = height() - pl - a - 1 + d, m = o - c - 1;
    p.save();
    p.setPen(QPen(colour, 1));
    // Each line stops one pixel short of its end point, as GDI draws them.
    auto polyline = [&](QPoint p1, QPoint p2, QPoint p3) {
        // Each sign term is -1, 0 or 1, so a segment from (7,3) to (3,3) ends at (4,3).
        p.drawLine(p1, p2 - QPoint((p2.x() > p1.x()) - (p2.x() < p1.x()), (p2.y() > p1.y()) - (p2.y() < p1.y())));
        p.drawLine(p2, p3 - QPoint((p3.x() > p2.x()) - (p3.x() < p2.x()), (p3.y() > p2.y()) - (p3.y() < p2.y())));
    };
    polyline({a + b + d, f}, {f, f}, {f, g});
    polyline({l - b, f}, {l, f}, {l, g});
    polyline({a + b + d, o}, {f, o}, {f, m});
    polyline({l - b, o}, {l, o}, {l, m});
    p.restore();
}

void CIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    QRect item = rect();
    QRect text = item.adjusted(m_nMargin + 2, 0, -(m_nMargin + 2), 0);
    if (!m_iconNormal.isNull()) {
        if (m_nAlign == IconLeft)
            text.setLeft(text.left() + kIconSize);
        else if (m_nAlign == IconRight)
            text.setRight(text.right() - kIconSize);
        else {
            // The caption starts under the icon, at row 20 for a 40-pixel-high button, and stops
            // margin + 1 above the bottom.
            text.setTop(text.top() + m_rcIcon.bottom() + 1);
            text.setBottom(text.bottom() - (m_nMargin + 1));
        }
    }
    // Raised edges are light on top and left and dark on bottom and right; sunken swaps the two
    // colours.
    auto edge = [&](bool sunken, const QRect& r) {
        p.setPen(sunken ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(sunken ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    auto raised = [&](bool sunken) { edge(sunken, item); };

    if (!isEnabled()) {
        p.fillRect(item, pal.color(QPalette::Button));
        if (!m_iconNormal.isNull())
            m_iconNormal.paint(&p, m_rcIcon, Qt::AlignCenter, QIcon::Disabled);
        if (m_nBorder == 1 && !m_bFlat)
            raised(false);
        p.setPen(pal.color(QPalette::Light));
        p.drawText(text, m_textAlign, this->text());
        p.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
        p.drawText(text.translated(-1, -1), m_textAlign, this->text());
        return;
    }

    bool marks = false;
    bool down = m_bPushed || isDown();
    if (down || m_bChecked) {
        p.fillRect(item, pal.color(QPalette::Light));
        if (m_bHot) {
            DrawCornerMarks(p, pal.color(QPalette::ButtonText), 0);
            // marks records ButtonText marks that are already drawn, so the focus step does not
            // draw them again.
            marks = m_nKind != Push;
        }
        // Push-like buttons shift icon and caption one pixel right and down while down or checked.
        int shift = m_bPushLike ? 1 : 0;
        if (!m_iconPressed.isNull())
            m_iconPressed.paint(&p, m_rcIcon.translated(shift, shift));
        text.translate(shift, shift);
        if (m_nBorder == 1)
            raised(true);
    } else {
        if (m_bHot) {
            p.fillRect(item, pal.color(QPalette::Light));
            DrawCornerMarks(p, pal.color(QPalette::ButtonText), 0);
            marks = true;
        } else {
            p.fillRect(item, pal.color(QPalette::Button));
        }
        const QIcon& icon = m_bHot ? m_iconHot : m_iconNormal;
        if (!icon.isNull())
            icon.paint(&p, m_rcIcon);
        // Flat buttons show their border only while hot.
        if (m_nBorder == 1 && (m_bHot || !m_bFlat)) {
            // The dialog's default button: sunken outside, raised one pixel in.
            if (isDefault()) {
                edge(true, item);
                edge(false, item.adjusted(1, 1, -1, -1));
            } else {
                raised(false);
            }
        }
    }
    // Focus marks use the tooltip colour on a button that is neither hot nor down. Otherwise they
    // are ButtonText marks shifted one pixel, unless hot marks are already there.
    if (hasFocus() && m_nMargin > 0) {
        if (!m_bHot && !down)
            DrawCornerMarks(p, pal.color(QPalette::ToolTipBase), 0);
        else if (!marks)
            DrawCornerMarks(p, pal.color(QPalette::ButtonText), 1);
    }
    p.setPen(pal.color(QPalette::ButtonText));
    p.drawText(text, m_textAlign | Qt::TextSingleLine, this->text());
}
