// CBandProgressCtrl: a progress bar painted as a colour gradient through any
// number of stops, drawn band by band in solid colours. Style bits add a
// label (percent or position), vertical or reversed growth, a gradient
// stretched over the bar only, and a snake mode in which a segment of fixed
// length travels along the bar.
#pragma once

#include "platform/base/colour.h"
#include "platform/base/cstring.h"

#include <QFrame>
#include <QRect>

#include <initializer_list>
#include <vector>

class QPainter;

enum : unsigned {
    PBS_VERTICAL = 0x0004,
    BPS_TEXT_LEFT = 0x0010,
    BPS_TEXT_RIGHT = 0x0020,
    BPS_TEXT_TOP = 0x0040,
    BPS_TEXT_BOTTOM = 0x0080,
    BPS_SHOW_PERCENT = 0x0100,
    BPS_SHOW_POSITION = 0x0200,
    BPS_TIED_TEXT = 0x1000,
    BPS_RUBBER_BAR = 0x2000,
    BPS_REVERSE = 0x4000,
    BPS_SNAKE = 0x8000,
};

constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// What one paint hands to the drawing steps. Bar rectangles use only their
// left and right edges: pixel distances from the start of the bar.
struct BandDrawInfo {
    QPainter* dc;
    unsigned style;
    QRect client;
    int pos, lower, upper;
};

// A frame style (QFrame::Box) is the window's border: the bar paints inside it.
class CBandProgressCtrl : public QFrame {
    Q_OBJECT
public:
    explicit CBandProgressCtrl(QWidget* parent = nullptr);

    // Gradient stops from first to last (at least two).
    void SetBarColors(std::initializer_list<COLORREF> colors);
    const std::vector<COLORREF>& GetBarColors() const { return m_colors; }
    // Two stops: start, then end (end 0 gives a solid bar in start).
    COLORREF SetBarColor(COLORREF end, COLORREF start);
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }

    unsigned GetStyle() const { return m_style; }
    void ModifyStyle(unsigned remove, unsigned add);
    // The label format when not empty: one "%d" takes the value.
    void SetWindowText(const CString& text);

    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int GetPos() const { return m_pos; }
    // The previous position, as the progress messages answer.
    int SetPos(int pos);
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();

    // For tests and benchmarks: the control painted into an image.
    QImage Render(QSize size);

protected:
    void paintEvent(QPaintEvent*) override;

    virtual void DrawGradientBar(const BandDrawInfo& info, QRect span, QRect clip);
    virtual void DrawGradientBand(const BandDrawInfo& info, QRect band, QRect clip, COLORREF start, COLORREF end);
    virtual void DrawLabel(const BandDrawInfo& info, QRect fullLength, QRect bar);
    virtual void DrawClippedLabel(const BandDrawInfo& info, QRect bar, const QString& text, QPoint origin);
    // Snake mode only: moves the head; false when not in snake mode.
    virtual bool MoveSnake(int value, bool relative, int& result);
    virtual QString FormatLabel(const BandDrawInfo& info, float value);

    static QRect BarToClient(const BandDrawInfo& info, QRect bar);

private:
    void Paint(QPainter& p, QRect client);
    int SetPosBase(int pos);

    std::vector<COLORREF> m_colors;
    COLORREF m_bkColor;
    COLORREF m_textColorBar;
    COLORREF m_textColorBk;
    int m_snakeTail = 0;
    int m_snakeLength = 40;
    int m_step = 10;
    unsigned m_style = 0;
    CString m_text;
    int m_lower = 0, m_upper = 100, m_pos = 0;
};
