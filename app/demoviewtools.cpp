// The image view's mouse: pointer readout, face highlight and the five tools.
#include "app/demoview.h"

#include "app/commandids.h"
#include "app/demodoc.h"
#include "app/services/appservices.h"
#include "app/textsettings.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// About three ticks a second; with 8 phases the pattern cycles in about 2.7 s.
constexpr int kAntsPeriodMs = 333;
// Points past this are written to the last slot without being counted, so
// closing the outline still fits.
constexpr int kMaxCountedPoints = SelectionOutline::kMaxPoints - 2;

CPoint ToCPoint(const QPoint& p) { return {p.x(), p.y()}; }

} // namespace

// Adds the scroll offset, divides by the zoom, and in stretch mode scales by picture size over
// viewport size. Example: zoom 2, scroll (100, 0) and client (50, 30) give (75, 15). Results
// outside the picture are returned too, and truncation toward zero maps a point less than one
// picture pixel left of the picture to 0; callers check bounds.
bool CDemoView::ClientToImage(CPoint client, long& x, long& y) const
{
    CDemoDoc* doc = GetDocument();
    const QSize picture = PictureSize();
    if (!doc || picture.isEmpty()) return false;
    const CPoint scroll = GetScrollPosition();
    float fx = (client.x + scroll.x) / doc->GetZoom();
    float fy = (client.y + scroll.y) / doc->GetZoom();
    if (doc->IsStretched()) {
        fx = static_cast<float>(picture.width()) / viewport()->width() * fx;
        fy = static_cast<float>(picture.height()) / viewport()->height() * fy;
    }
    x = static_cast<long>(fx);
    y = static_cast<long>(fy);
    return true;
}

bool CDemoView::TrackerToSelection(const CRect& client)
{
    CDemoDoc* doc = GetDocument();
    if (!doc || !doc->CanChangePicture()) return false;
    long left, top, right, bottom;
    ClientToImage(client.TopLeft(), left, top);
    ClientToImage(client.BottomRight(), right, bottom);
    const long h = doc->GetPicture()->GetHeight();
    doc->GetPicture()->SelectionClear();
    // Rows are flipped to count from the bottom: with height 100, top row 10 becomes 89.
    doc->GetPicture()->SelectionAddRect(CRect(left, h - 1 - top, right, h - 1 - bottom));
    return true;
}

void CDemoView::SetPointerText(const CString& text)
{
    // Pane 0 holds the pointer readout.
    if (CDemoDoc* doc = GetDocument()) doc->Services().SetStatusPane(0, text);
}

void CDemoView::HighlightFace(int face)
{
    // Only a change of face repaints, so moving within one face or outside all faces costs no
    // redraw.
    if (face == m_nHoverFace) return;
    m_nHoverFace = face;
    m_rcHoverFace = GetDocument()->GetFaceRect(face);
    viewport()->update();
}

// --- Qt events into the tool handlers --------------------------------------------

void CDemoView::mouseMoveEvent(QMouseEvent* event)
{
    // The buttons held during the move decide which tool handlers run.
    OnMouseMove(ToCPoint(event->position().toPoint()), event->buttons(), event->modifiers());
}

void CDemoView::mousePressEvent(QMouseEvent* event)
{
    // A click takes focus so Escape and the focus-in refresh reach this view.
    setFocus(Qt::MouseFocusReason);
    const CPoint point = ToCPoint(event->position().toPoint());
    // Other buttons are ignored. Only the left release is handled, so right-drag state lasts until
    // the next right press.
    if (event->button() == Qt::LeftButton) OnLButtonDown(point, event->modifiers());
    else if (event->button() == Qt::RightButton) OnRButtonDown(point, event->modifiers());
}

void CDemoView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) OnLButtonUp(ToCPoint(event->position().toPoint()));
}

// --- the tools --------------------------------------------------------------------------

const CDemoView::Tool* CDemoView::ToolFor(int mode)
{
    // A mode with no row gets null, and the mouse then does only readout and highlighting.
    static const Tool kTools[] = {
        {0, &CDemoView::StartDrag, &CDemoView::PanDrag, nullptr, nullptr, nullptr, true},
        {1, &CDemoView::StartDrag, &CDemoView::SelectDrag, &CDemoView::SelectRelease, &CDemoView::SelectRightPress,
         &CDemoView::SelectRightDrag, true},
        // The right button zooms out here, so it opens no menu.
        {2, &CDemoView::ZoomInClick, nullptr, nullptr, &CDemoView::ZoomOutClick, nullptr, false},
        {3, &CDemoView::TextClick, nullptr, nullptr, nullptr, nullptr, true},
        {4, &CDemoView::TrackerPress, nullptr, nullptr, nullptr, nullptr, true},
    };
    // Linear search by mode, so table order does not matter.
    for (const Tool& tool : kTools)
        if (tool.mode == mode) return &tool;
    return nullptr;  // -1: no tool
}

const CDemoView::Tool* CDemoView::CurrentTool() const
{
    CDemoDoc* doc = GetDocument();
    return doc ? ToolFor(doc->GetToolMode()) : nullptr;
}

// --- pointer moves ----------------------------------------------------------------

void CDemoView::OnMouseMove(CPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys)
{
    CDemoDoc* doc = GetDocument();
    const QSize picture = PictureSize();
    if (!doc || picture.isEmpty()) return;
    // A tracker drag takes every move until release, with no readout or tool handling.
    if (m_bTracking) {
        TrackerMove(point);
        return;
    }
    // In mode 4 with no left button, only the cursor changes, to show what a press would grab.
    if (doc->GetToolMode() == 4 && !(buttons & Qt::LeftButton)) TrackerHover(point);
    long x, y;
    ClientToImage(point, x, y);
    CString text;
    // Inside the picture: readout, face hover and tool drags. Outside: pane 0 gets a single space,
    // and the hover and the detector's selected face are cleared.
    if (x >= 0 && y >= 0 && x < picture.width() && y < picture.height()) {
        const CPoint scroll = GetScrollPosition();
        // Faces are hit-tested in zoomed picture pixels, the client point plus the scroll.
        HighlightFace(doc->HitTestFace(point + scroll));
        text = doc->PixelReadout(x, y);
        const Tool* tool = CurrentTool();
        // A right drag applies only with the left button up; the left drag handler runs whenever
        // the left button is held.
        if (tool && tool->rightDrag && (buttons & Qt::RightButton) && !(buttons & Qt::LeftButton))
            (this->*tool->rightDrag)(x, y, keys);
        if (tool && tool->drag && (buttons & Qt::LeftButton)) (this->*tool->drag)(point, x, y, keys);
    } else {
        text = " ";
        HighlightFace(-1);
        doc->Detector().SetSelectedFace(-1);
    }
    SetPointerText(text);
}

void CDemoView::PanDrag(CPoint point, long, long, Qt::KeyboardModifiers)
{
    viewport()->setCursor(Qt::SizeAllCursor);
    const QSize client = viewport()->size();
    // The scroll follows the pointer in reverse: pressing at x 300 with scroll 100 and moving to
    // 250 scrolls to 150. An axis whose picture fits the window stays at 0. Both starts come from
    // StartDrag.
    CPoint pos(m_totalSize.cx > client.width() ? m_ptScrollStart.x + m_ptDragStart.x - point.x : 0,
               m_totalSize.cy > client.height() ? m_ptScrollStart.y + m_ptDragStart.y - point.y : 0);
    ScrollToPosition(pos);
    viewport()->update();
}

void CDemoView::SelectDrag(CPoint point, long x, long y, Qt::KeyboardModifiers keys)
{
    CDemoDoc* doc = GetDocument();
    viewport()->setCursor(Qt::CrossCursor);
    SelectionOutline& outline = doc->Outline();
    auto& pts = outline.points;
    // Shift builds a closed rectangle of five points: the anchor, three corners, then the anchor
    // again. outline.rect tells SelectRelease not to close it a second time.
    if (keys & Qt::ShiftModifier) {
        outline.rect = true;
        if (outline.count == 0) {
            pts[0] = CPoint(x, y);
            outline.count = 1;
        } else {
            const CPoint p0 = pts[0];
            pts[1] = CPoint(x, p0.y);
            pts[2] = CPoint(x, y);
            pts[3] = CPoint(p0.x, y);
            pts[4] = p0;
            outline.count = 5;
        }
    } else {
        const CPoint scroll = GetScrollPosition();
        // Zoom only, also in stretch mode.
        pts[outline.count] = CPoint(static_cast<int>((point.x + scroll.x) / doc->GetZoom()),
                                              static_cast<int>((point.y + scroll.y) / doc->GetZoom()));
        // Once kMaxCountedPoints is reached, further points overwrite the same slot instead of
        // growing the outline.
        if (outline.count < kMaxCountedPoints) ++outline.count;
    }
    viewport()->update();
}

void CDemoView::SelectRightDrag(long x, long y, Qt::KeyboardModifiers keys)
{
    CDemoDoc* doc = GetDocument();
    // Acts only after SelectRightPress armed the drag for this right press.
    if (!m_bRightDrag) return;
    SelectionOutline& outline = doc->Outline();
    auto& pts = outline.points;
    // Ctrl moves every outline point by the pointer's step since the last move, in whole picture
    // pixels.
    if (keys & Qt::ControlModifier) {
        const int dx = static_cast<int>(x - m_dLastX), dy = static_cast<int>(y - m_dLastY);
        for (int i = 0; i < outline.count; ++i) pts[i].Offset(dx, dy);
    } else if (outline.rect && outline.count == 5) {
        const double angle = std::atan2(y - m_dCenterY, x - m_dCenterX) - std::atan2(m_dLastY - m_dCenterY, m_dLastX - m_dCenterX);
        const double c = std::cos(angle), s = std::sin(angle);
        for (int i = 0; i < 5; ++i) {
            // Rotation runs on the double copies taken at the press and only truncates into pts,
            // so rounding does not accumulate over many small steps.
            double& px = m_dRectPoints[i][0];
            double& py = m_dRectPoints[i][1];
            const double nx = m_dCenterX + c * (px - m_dCenterX) - s * (py - m_dCenterY);
            const double ny = m_dCenterY + s * (px - m_dCenterX) + c * (py - m_dCenterY);
            px = nx;
            py = ny;
            pts[i] = CPoint(static_cast<int>(px), static_cast<int>(py));
        }
    } else {
        // Any other outline stays put, and the last pointer position is not updated.
        return;
    }
    m_dLastX = x;
    m_dLastY = y;
    viewport()->update();
}

// --- buttons ---------------------------------------------------------------------------

void CDemoView::OnLButtonDown(CPoint point, Qt::KeyboardModifiers keys)
{
    CDemoDoc* doc = GetDocument();
    if (!doc) return;
    // The tool's press runs first. Then either the transparency pick at the clicked pixel happens,
    // or the outline, phase and ants are reset, so a left press that is not a pick starts from
    // zero outline points.
    if (const Tool* tool = CurrentTool(); tool && tool->press) (this->*tool->press)(point, keys);
    if (doc->IsPickingTransparency()) {
        long x = -1, y = -1;
        // -1 stays when there is no picture, since ClientToImage then leaves x and y untouched.
        ClientToImage(point, x, y);
        doc->PickTransparentColour(x, y);
    } else {
        m_antsTimer.stop();
        doc->Outline().count = 0;
        m_nAntsPhase = 0;
        viewport()->update();
    }
}

void CDemoView::StartDrag(CPoint point, Qt::KeyboardModifiers keys)
{
    // The Shift state is recorded before the size check, so rect mode follows the press even
    // without a picture.
    GetDocument()->Outline().rect = (keys & Qt::ShiftModifier) != 0;
    if (PictureSize().isEmpty()) return;
    m_ptScrollStart = GetScrollPosition();
    m_ptDragStart = point;
}

void CDemoView::ZoomInClick(CPoint, Qt::KeyboardModifiers)
{
    // Posted so the zoom runs after this press; skipped while a transparency pick is pending,
    // which this press serves.
    if (!GetDocument()->IsPickingTransparency()) PostCommand(ID_ZOOM_IN);
}

void CDemoView::ZoomOutClick(CPoint, Qt::KeyboardModifiers)
{
    if (!GetDocument()->IsPickingTransparency()) PostCommand(ID_ZOOM_OUT);
}

void CDemoView::TextClick(CPoint point, Qt::KeyboardModifiers)
{
    // One stamp per choice of the text tool.
    CDemoDoc* doc = GetDocument();
    // Mode -1 matches no row in ToolFor, so later presses do nothing until a tool is chosen again.
    doc->SetToolMode(-1);
    doc->Services().CommandsChanged();  // no tool button stays marked
    long x = 0, y = 0;
    // Without a picture the tool is still cleared, but nothing is stamped.
    if (!ClientToImage(point, x, y)) return;
    doc->StampText(x, y);
    viewport()->update();
}

void CDemoView::OnLButtonUp(CPoint point)
{
    // A tracker drag ends on any left release, before the tool lookup.
    if (m_bTracking) {
        TrackerRelease();
        return;
    }
    if (const Tool* tool = CurrentTool(); tool && tool->release && !PictureSize().isEmpty())
        (this->*tool->release)(point);
}

void CDemoView::SelectRelease(CPoint)
{
    CDemoDoc* doc = GetDocument();
    SelectionOutline& outline = doc->Outline();
    auto& pts = outline.points;
    // The picture's selection follows the outline only while no worker uses it.
    const bool canChange = doc->CanChangePicture();
    // Fewer than three points delete the selection instead of making one.
    if (outline.count < 3) {
        if (canChange) doc->GetPicture()->SelectionDelete();
    } else {
        // A freehand outline is closed by repeating its first point; a Shift rectangle already
        // ends on it.
        if (!outline.rect) pts[outline.count++] = pts[0];
        // The ants run even when the picture cannot take the selection now.
        m_antsTimer.start(kAntsPeriodMs, this);
        if (canChange) {
            const long h = doc->GetPicture()->GetHeight();
            std::vector<CPoint> polygon(pts.begin(), pts.begin() + outline.count);
            // Rows flip to count from the bottom, as in TrackerToSelection.
            for (CPoint& p : polygon) p.y = h - 1 - p.y;
            // The selection build is timed between the two MeasureTime calls, then the status bar
            // is refreshed.
            doc->MeasureTime(false);
            doc->GetPicture()->SelectionClear();
            doc->GetPicture()->SelectionAddPolygon(polygon.data(), static_cast<long>(polygon.size()));
            doc->MeasureTime(true);
            doc->UpdateStatusBar();
        }
    }
    viewport()->update();
}

void CDemoView::OnRButtonDown(CPoint point, Qt::KeyboardModifiers keys)
{
    // Each right press starts with no drag; only SelectRightPress arms one, so the context menu
    // check sees a fresh value.
    m_bRightDrag = false;
    if (const Tool* tool = CurrentTool(); tool && tool->rightPress) (this->*tool->rightPress)(point, keys);
}

void CDemoView::SelectRightPress(CPoint point, Qt::KeyboardModifiers keys)
{
    CDemoDoc* doc = GetDocument();
    long x, y;
    if (!ClientToImage(point, x, y)) return;
    SelectionOutline& outline = doc->Outline();
    auto& pts = outline.points;
    if (!(keys & Qt::ControlModifier)) {
        // Without Ctrl, rotation needs a five-point rectangle; otherwise the press arms nothing.
        if (!outline.rect || outline.count != 5) return;
        // The centre comes from the anchor and the opposite corners: (10,20), (50,20) and (10,60)
        // give (30, 40). The integer division truncates before the value becomes a double.
        m_dCenterX = (pts[1].x + pts[0].x) / 2;
        m_dCenterY = (pts[3].y + pts[0].y) / 2;
        for (int i = 0; i < 5; ++i) {
            m_dRectPoints[i][0] = pts[i].x;
            m_dRectPoints[i][1] = pts[i].y;
        }
    }
    m_dLastX = x;
    m_dLastY = y;
    m_bRightDrag = true;
}

// --- tracker ---------------------------------------------------------------------------

void CDemoView::TrackerPress(CPoint point, Qt::KeyboardModifiers)
{
    m_ptDragStart = point;
    // A hit on a handle or the inside moves that part of the current rectangle; a miss starts a
    // new empty rectangle at the press point.
    m_trackHit = m_tracker.HitTest(point);
    if (m_trackHit == CRectTracker::hitNothing) {
        // A new rectangle: its bottom right corner follows the pointer.
        m_trackStart = CRect(point, point);
        m_trackHit = CRectTracker::hitBottomRight;
    } else {
        m_trackStart = m_tracker.m_rect;
    }
    m_bTracking = true;
    viewport()->setCursor(CRectTracker::CursorFor(m_trackHit));
}

void CDemoView::TrackerMove(CPoint point)
{
    // Each move recomputes from the rectangle at the press plus the total offset, so no error
    // builds up across moves.
    m_tracker.m_rect = CRectTracker::Dragged(m_trackStart, m_trackHit, point.x - m_ptDragStart.x,
                                             point.y - m_ptDragStart.y);
    viewport()->update();
}

void CDemoView::TrackerHover(CPoint point)
{
    const CRectTracker::Hit hit = m_tracker.HitTest(point);
    if (hit == CRectTracker::hitNothing) viewport()->unsetCursor();
    else viewport()->setCursor(CRectTracker::CursorFor(hit));
}

void CDemoView::TrackerRelease()
{
    m_bTracking = false;
    // A rectangle dragged up or left is normalized first. An empty one is cleared; otherwise it
    // becomes the picture's selection.
    m_tracker.m_rect.NormalizeRect();
    if (m_tracker.m_rect.IsRectEmpty()) m_tracker.m_rect.SetRectEmpty();
    else TrackerToSelection(m_tracker.m_rect);
    // Repaints so the tracker shows its final state.
    OnDisplayChanged();
}

void CDemoView::TrackerCancel()
{
    m_bTracking = false;
    m_tracker.m_rect.SetRectEmpty();
    // Removes the cursor set at the press.
    viewport()->unsetCursor();
    OnDisplayChanged();
}
