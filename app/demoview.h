// CDemoView: the view of an image document. Draws the document's snapshot at
// its zoom or stretched to the window, frames the detected faces (the one
// under the pointer in green), shows the pointer position and pixel value in
// status pane 0, and carries out the mouse tool the document selects: pan,
// polygon or rectangle selection with marching ants, zoom click, text stamp
// and rectangle tracker.
#pragma once

#include "platform/base/geometry.h"
#include "platform/ui/recttracker.h"
#include "platform/ui/view.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

class CDemoDoc;
class QPainter;
class QPrinter;

class CDemoView : public QAbstractScrollArea, public CView {
    Q_OBJECT
public:
    CDemoView();
    ~CDemoView() override;

    QWidget* GetWidget() override { return this; }
    CDemoDoc* GetDocument() const;

    void OnDocumentAttached() override;
    // Any other update of the framework: as a redraw.
    void OnUpdate(CView* sender, UpdateHint hint) override;
    // The document's picture or zoom changed: scroll sizes, frame fitting,
    // JPEG quality, histograms, then a repaint.
    void OnPictureChanged();
    // Only the display changed (stretch, smooth, frames): scroll sizes and a repaint.
    void OnDisplayChanged();
    // A job's progress: pane 2 shows the percentage.
    void OnProgressPercent(int percent);

    // Scrolling as the document's zoomed picture needs it.
    CPoint GetScrollPosition() const;
    CSize GetTotalSize() const { return m_totalSize; }
    void SetScrollSizes(CSize total);
    void ScrollToPosition(CPoint position);

    // Picture coordinates (rows from the top) of a client point; false
    // without a picture.
    bool ClientToImage(CPoint client, long& x, long& y) const;
    // The tracker rectangle becomes the picture's selection.
    bool TrackerToSelection(const CRect& client);

    // Draws background, picture, tracker, selection outline and face frames.
    void OnDraw(QPainter& painter);
    // Prints the picture at its resolution onto the printer page.
    void OnPrint(QPainter& painter, int printerDpiX, int printerDpiY);

    CRect GetTracker() const { return m_tracker.m_rect; }
    int GetHoverFace() const { return m_nHoverFace; }
    bool IsAntsTimerRunning() const { return m_antsTimer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The mouse tools, one row per tool mode of the document: what a left
    // press, a left drag, a left release, a right press and a right drag do
    // (null: nothing), and whether the right button opens the context menu
    // (demoviewtools.cpp).
    struct Tool {
        int mode;
        void (CDemoView::*press)(CPoint point, Qt::KeyboardModifiers keys);
        void (CDemoView::*drag)(CPoint point, long x, long y, Qt::KeyboardModifiers keys);
        void (CDemoView::*release)(CPoint point);
        void (CDemoView::*rightPress)(CPoint point, Qt::KeyboardModifiers keys);
        void (CDemoView::*rightDrag)(long x, long y, Qt::KeyboardModifiers keys);
        bool contextMenu;
    };
    static const Tool* ToolFor(int mode);
    const Tool* CurrentTool() const;

    void OnLButtonDown(CPoint point, Qt::KeyboardModifiers keys);
    void OnLButtonUp(CPoint point);
    void OnRButtonDown(CPoint point, Qt::KeyboardModifiers keys);
    void OnMouseMove(CPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);
    void StartDrag(CPoint point, Qt::KeyboardModifiers keys);
    void PanDrag(CPoint point, long x, long y, Qt::KeyboardModifiers keys);
    void SelectDrag(CPoint point, long x, long y, Qt::KeyboardModifiers keys);
    void SelectRelease(CPoint point);
    void SelectRightPress(CPoint point, Qt::KeyboardModifiers keys);
    void SelectRightDrag(long x, long y, Qt::KeyboardModifiers keys);
    void ZoomInClick(CPoint point, Qt::KeyboardModifiers keys);
    void ZoomOutClick(CPoint point, Qt::KeyboardModifiers keys);
    void TextClick(CPoint point, Qt::KeyboardModifiers keys);
    void TrackerPress(CPoint point, Qt::KeyboardModifiers keys);
    void TrackerMove(CPoint point);
    void TrackerHover(CPoint point);
    void TrackerRelease();
    // Esc during a tracker drag: no rectangle, the picture's selection untouched.
    void TrackerCancel();
    void HighlightFace(int face);
    void SetPointerText(const CString& text);

    void OnFilePrint(bool ask);
    void OnFilePrintPreview();
    void PrintPage(QPrinter* printer);
    void UpdateScrollBars();
    void FitFrameToPicture(CSize picture);
    void PostCommand(unsigned id);
    QSize PictureSize() const;

    CSize m_totalSize;
    int m_nAntsPhase = 0;
    QBasicTimer m_antsTimer;
    CPoint m_ptDragStart;
    CPoint m_ptScrollStart;
    CRectTracker m_tracker;
    // A tracker drag: what was grabbed and the rectangle at the press.
    bool m_bTracking = false;
    CRectTracker::Hit m_trackHit = CRectTracker::hitNothing;
    CRect m_trackStart;
    bool m_bRightDrag = false;
    double m_dLastX = 0, m_dLastY = 0;
    double m_dCenterX = 0, m_dCenterY = 0;
    double m_dRectPoints[5][2] = {};
    CRect m_rcHoverFace;
    int m_nHoverFace = -1;
};
