// CIconButton: a button drawn by the program: an icon beside or above the
// caption, a flat or raised look, a highlight while the pointer is over it
// and corner marks for the hot and focused states. It can act as a push
// button, a check box or a radio button.
#pragma once

#include <QIcon>
#include <QPushButton>

enum : unsigned {
    BS_AUTOCHECKBOX = 0x0003,
    BS_AUTORADIOBUTTON = 0x0009,
    BS_LEFT = 0x0100,
    BS_RIGHT = 0x0200,
    BS_CENTER = 0x0300,
    BS_PUSHLIKE = 0x1000,
    BS_FLAT = 0x8000,
};

class CIconButton : public QPushButton {
    Q_OBJECT
public:
    enum Kind { Push = 0, CheckBox = 2, Radio = 4 };
    enum Align { IconLeft = 256, IconRight = 512, IconAbove = 768 };

    explicit CIconButton(const QString& text = QString(), QWidget* parent = nullptr, unsigned style = 0);

    // Empty pressed or hot icons use the normal one; a null normal icon
    // leaves the button without icons.
    void SetButtonIcons(const QIcon& normal, int align, const QIcon& pressed = QIcon(), const QIcon& hot = QIcon());
    void SetIconButtonStyle(unsigned style, bool redraw);
    void EnableCornerMarks(bool on) { m_bCornerMarks = on; update(); }

    int GetCheck() const { return m_bChecked ? 1 : 0; }
    void SetCheck(int state);

    Kind GetKind() const { return m_nKind; }
    bool IsHot() const { return m_bHot; }
    bool IsPushed() const { return m_bPushed; }
    QRect GetIconRect() const { return m_rcIcon; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void ApplyStyle(unsigned style);
    void PlaceIcon();
    void Toggle();
    void Uncheck();
    void DrawCornerMarks(QPainter& p, QColor colour, int offset) const;

    bool m_bChecked = false;
    bool m_bPushLike = false;
    Kind m_nKind = Push;
    bool m_bHot = false;
    bool m_bTracking = false;
    bool m_bPushed = false;
    int m_nMargin = 3;
    int m_nBorder = 1;
    QIcon m_iconNormal, m_iconPressed, m_iconHot;
    QRect m_rcIcon;
    Qt::Alignment m_textAlign = Qt::AlignHCenter | Qt::AlignVCenter;
    int m_nAlign = IconAbove;
    bool m_bFlat = false;
    bool m_bCornerMarks = true;
};
