// CLinkLabel: a text that acts as a link: sized to its text, coloured and
// underlined while the pointer is over it, with a hand cursor and a tooltip
// of its target, which it opens through the desktop when clicked.
#pragma once

#include "platform/base/colour.h"

#include <QLabel>

class CLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit CLinkLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void SetURL(const QString& target);
    QString GetURL() const { return m_target; }
    void SetVisited(bool visited = true);
    bool GetVisited() const { return m_bVisited; }
    // -1 underlined while the pointer is over it, 1 always, else never.
    void SetUnderline(int mode);
    bool IsOver() const { return m_bOver; }
    QColor CurrentColour() const;

    // Opens the target; above 32 means success, else a code of LinkErrorText.
    static int OpenLink(const QString& target);
    static QString LinkErrorText(int code);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void ApplyFont();
    void PositionWindow();

    COLORREF m_crLink = RGB(0, 0, 238);
    COLORREF m_crVisited = RGB(85, 26, 139);
    COLORREF m_crHover = RGB(255, 0, 0);
    bool m_bOver = false;
    bool m_bVisited = false;
    int m_nUnderline = -1;
    bool m_bAdjustToFit = true;
    QString m_target;
};
