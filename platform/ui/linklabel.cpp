/*
 * Shows a plain-text label that sizes itself to its text, changes colour and underline as the
 * pointer enters and leaves, and opens its target when left-clicked. ApplyFont rebuilds font and
 * palette from the over, visited and underline settings and runs after each of them changes.
 * OpenLink turns the desktop's answer into a code that LinkErrorText explains when opening fails.
 */
#include "platform/ui/linklabel.h"

#include "platform/ui/msgbox.h"
#include "platform/ui/openlink.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

CLinkLabel::CLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    // The target starts out as the caption.
    if (m_target.isEmpty())
        m_target = text;
    setToolTip(m_target);
    ApplyFont();
    PositionWindow();
}

void CLinkLabel::SetURL(const QString& target)
{
    m_target = target;
    // An empty caption shows the target instead.
    if (text().isEmpty())
        setText(target);
    setToolTip(target);
    PositionWindow();
}

void CLinkLabel::SetVisited(bool visited)
{
    m_bVisited = visited;
    ApplyFont();
}

void CLinkLabel::SetUnderline(int mode)
{
    m_nUnderline = mode;
    ApplyFont();
}

void CLinkLabel::ApplyFont()
{
    QFont f = font();
    f.setUnderline(m_nUnderline == 1 || (m_nUnderline == -1 && m_bOver));
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, CurrentColour());
    setPalette(pal);
}

void CLinkLabel::PositionWindow()
{
    // Measured with the underline font, which is never narrower.
    if (!m_bAdjustToFit)
        return;
    QFont f = font();
    f.setUnderline(true);
    QFontMetrics fm(f);
    // The width adds frame and margin on both sides plus one pixel to the text's advance; the
    // height adds the same margins to the font height.
    int margins = 2 * frameWidth() + 2 * margin();
    resize(fm.horizontalAdvance(text()) + margins + 1, fm.height() + margins);
}

QColor CLinkLabel::CurrentColour() const
{
    // Hover beats visited, and visited beats the plain link colour.
    COLORREF c = m_bOver ? m_crHover : m_bVisited ? m_crVisited : m_crLink;
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void CLinkLabel::enterEvent(QEnterEvent* e)
{
    m_bOver = true;
    ApplyFont();
    QLabel::enterEvent(e);
}

void CLinkLabel::leaveEvent(QEvent* e)
{
    m_bOver = false;
    ApplyFont();
    QLabel::leaveEvent(e);
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    // A release outside the label opens nothing, so dragging off cancels the click.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    m_bOver = false;
    ApplyFont();
    emit clicked();
    int result = OpenLink(m_target);
    // Success marks the link visited; failure beeps and shows the text for the code.
    if (result > 32) {
        SetVisited(true);
    } else {
        QApplication::beep();
        AfxMessageBox(CString(("Unable to open hyperlink:\n\n" + LinkErrorText(result)).toStdString()),
                      MB_ICONEXCLAMATION);
    }
}

int CLinkLabel::OpenLink(const QString& target)
{
    // Only web and mail links are opened; anything else counts as not found.
    if (!IsOpenableLink(target))
        return 2;
    return ::OpenLink(target) ? 33 : 31;
}

QString CLinkLabel::LinkErrorText(int code)
{
    switch (code) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    // Codes without a text of their own are shown by number.
    default: return QString("Unknown Error (%1) occurred.").arg(code);
    }
}
