// CHistogramBar: the floating bar that paints the active picture's red,
// green, blue and grey histograms, each switched by its button, on a linear
// or logarithmic scale.
#pragma once

#include <QPoint>
#include <QWidget>

#include <vector>

class QCheckBox;
class CIconButton;
class CDemoDoc;

class CHistogramBar : public QWidget {
    Q_OBJECT
public:
    explicit CHistogramBar(QWidget* parent = nullptr);

    // The 256 points of one curve in a bar of the given client height.
    static std::vector<QPoint> CurvePoints(const long* counts, long largest, int barHeight, bool logScale);

    bool m_bShowRed = true;
    bool m_bShowGreen = true;
    bool m_bShowBlue = true;
    bool m_bShowGray = true;
    bool m_bLog = true;

    CIconButton* m_btnRed = nullptr;
    CIconButton* m_btnGreen = nullptr;
    CIconButton* m_btnBlue = nullptr;
    CIconButton* m_btnGray = nullptr;
    QCheckBox* m_chkLog = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Reads the buttons and the log box, then repaints.
    void OnCommand();
    // The active image document with a picture, or null.
    static CDemoDoc* ActiveImageDocument();
};
