/*
 * Paints the active picture's histogram curves over a fixed grid. The buttons and the log box only
 * set flags that paintEvent reads. The curves come from the active image document, whose
 * histograms are computed on demand when the document reports none. Each count becomes a y
 * position through HistogramCurve::Y.
 */
#include "app/histogrambar.h"

#include "app/demodoc.h"
#include "app/histogramcurve.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/iconbutton.h"
#include "platform/ui/mdiframewnd.h"

#include <QCheckBox>
#include <QPainter>

CHistogramBar::CHistogramBar(QWidget* parent) : QWidget(parent)
{
    setFixedSize(280, 190);
    struct Button {
        // A reference, so the loop below stores each new button in its member.
        CIconButton*& button;
        const char* text;
        const char* icon;
        int left;
    } buttons[] = {{m_btnRed, "R", ":/icons/ballred.png", 10},
                   {m_btnGreen, "G", ":/icons/ballgreen.png", 60},
                   {m_btnBlue, "B", ":/icons/ballblue.png", 110},
                   {m_btnGray, "gray", ":/icons/ballgrey.png", 160}};
    for (Button& b : buttons) {
        b.button = new CIconButton(b.text, this);
        b.button->setGeometry(b.left, 8, 50, 28);
        b.button->SetIconButtonStyle(BS_FLAT | BS_PUSHLIKE | BS_AUTOCHECKBOX, false);
        b.button->EnableCornerMarks(false);
        b.button->SetButtonIcons(QIcon(b.icon), CIconButton::IconLeft);
        // Every button starts pressed and the log box checked, matching the true defaults of the
        // show and log flags.
        b.button->SetCheck(1);
        // The button toggles itself before it reports the click.
        connect(b.button, &QPushButton::clicked, this, &CHistogramBar::OnCommand);
    }
    m_chkLog = new QCheckBox("log", this);
    m_chkLog->setGeometry(218, 11, 55, 22);
    m_chkLog->setChecked(true);
    connect(m_chkLog, &QCheckBox::toggled, this, &CHistogramBar::OnCommand);
    // The bar shows the active picture: repaint whenever another window becomes active.
    if (CMDIFrameWnd* frame = AfxGetMainWnd())
        connect(frame, &CMDIFrameWnd::activeChildChanged, this, [this] { update(); });
}

void CHistogramBar::OnCommand()
{
    m_bShowRed = m_btnRed->GetCheck() != 0;
    m_bShowGreen = m_btnGreen->GetCheck() != 0;
    m_bShowBlue = m_btnBlue->GetCheck() != 0;
    m_bShowGray = m_btnGray->GetCheck() != 0;
    m_bLog = m_chkLog->isChecked();
    update();
}

std::vector<QPoint> CHistogramBar::CurvePoints(const long* counts, long largest, int barHeight, bool logScale)
{
    std::vector<QPoint> points;
    points.reserve(256);
    // x runs from 10 to 265, inside the frame drawn at 9 and 266. In a 190-high bar, a count of
    // half the largest lies at 180 - 70 = 110 on the linear scale; on the log scale, a count of 99
    // against 9999 also gives 180 - 2 * 140 / 4 = 110.
    for (int i = 0; i < 256; ++i) points.emplace_back(10 + i, HistogramCurve::Y(counts[i], largest, barHeight, logScale));
    return points;
}

CDemoDoc* CHistogramBar::ActiveImageDocument()
{
    CMDIFrameWnd* frame = AfxGetMainWnd();
    auto* doc = frame ? dynamic_cast<CDemoDoc*>(frame->GetActiveDocument()) : nullptr;
    // A document without a snapshot counts as none, so only the grid is drawn.
    return doc && !doc->GetSnapshot().isNull() ? doc : nullptr;
}

void CHistogramBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int H = height();
    QPen grid(palette().color(QPalette::Dark), 1, Qt::DotLine);
    painter.setPen(grid);
    // One vertical line every 32 grey levels, from x 41 to 233.
    for (int x = 41; x <= 233; x += 32) painter.drawLine(x, 40, x, H - 6);
    // In a 190-high bar the step is 15, and ten horizontal lines are drawn, from y 181 upwards.
    const int step = std::max(1, (H - 40) / 10);
    for (int k = 0; k * step < H - 40; ++k) painter.drawLine(8, H - 9 - k * step, 268, H - 9 - k * step);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPolyline(QPolygon({QPoint(9, 38), QPoint(9, H - 9), QPoint(266, H - 9), QPoint(266, 38)}));

    CDemoDoc* doc = ActiveImageDocument();
    if (!doc) return;
    const PictureHistograms& hist = doc->GetHistograms();
    if (hist.max == 0) {
        // Computed lazily on the first paint after the bar was hidden.
        if (doc->ComputeHistograms() && hist.max != 0) update();
        return;
    }
    struct Curve {
        bool show;
        const long* counts;
        QColor colour;
    } curves[] = {{m_bShowRed, hist.red, QColor(222, 0, 0)},
                  {m_bShowGreen, hist.green, QColor(0, 222, 0)},
                  {m_bShowBlue, hist.blue, QColor(0, 0, 222)},
                  {m_bShowGray, hist.gray, QColor(64, 64, 64)}};
    for (const Curve& c : curves) {
        if (!c.show) continue;
        painter.setPen(QPen(c.colour, 1));
        std::vector<QPoint> points = CurvePoints(c.counts, hist.max, H, m_bLog);
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    }
}
