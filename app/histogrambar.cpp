#include "app/histogrambar.h"

#include "app/demodoc.h"
#include "app/histogramcurve.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/mdiframewnd.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>

CHistogramBar::CHistogramBar(QWidget* parent) : QWidget(parent)
{
    setFixedSize(280, 190);
    struct Button {
        QPushButton*& button;
        const char* text;
        QColor colour;
        int left;
    } buttons[] = {{m_btnRed, "R", QColor(222, 0, 0), 10},
                   {m_btnGreen, "G", QColor(0, 222, 0), 60},
                   {m_btnBlue, "B", QColor(0, 0, 222), 110},
                   {m_btnGray, "gray", QColor(64, 64, 64), 160}};
    for (Button& b : buttons) {
        b.button = new QPushButton(b.text, this);
        b.button->setGeometry(b.left, 8, 50, 28);
        b.button->setCheckable(true);
        b.button->setChecked(true);
        b.button->setFlat(true);
        QPixmap ball(12, 12);
        ball.fill(Qt::transparent);
        QPainter p(&ball);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(b.colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(0, 0, 11, 11);
        b.button->setIcon(QIcon(ball));
        connect(b.button, &QPushButton::toggled, this, &CHistogramBar::OnCommand);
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
    m_bShowRed = m_btnRed->isChecked();
    m_bShowGreen = m_btnGreen->isChecked();
    m_bShowBlue = m_btnBlue->isChecked();
    m_bShowGray = m_btnGray->isChecked();
    m_bLog = m_chkLog->isChecked();
    update();
}

std::vector<QPoint> CHistogramBar::CurvePoints(const long* counts, long largest, int barHeight, bool logScale)
{
    std::vector<QPoint> points;
    points.reserve(256);
    for (int i = 0; i < 256; ++i) points.emplace_back(10 + i, HistogramCurve::Y(counts[i], largest, barHeight, logScale));
    return points;
}

CDemoDoc* CHistogramBar::ActiveImageDocument()
{
    CMDIFrameWnd* frame = AfxGetMainWnd();
    auto* doc = frame ? dynamic_cast<CDemoDoc*>(frame->GetActiveDocument()) : nullptr;
    return doc && !doc->GetSnapshot().isNull() ? doc : nullptr;
}

void CHistogramBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int H = height();
    QPen grid(palette().color(QPalette::Dark), 1, Qt::DotLine);
    painter.setPen(grid);
    for (int x = 41; x <= 233; x += 32) painter.drawLine(x, 40, x, H - 6);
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
