/*
 * Geometry and painting for a tracker rectangle with eight handles. Every method works on a
 * normalised copy of m_rect, so an inverted rectangle from Dragged still hit-tests and draws
 * correctly. HandleRect places the handles, HitTest tries them before the inside, CursorFor maps
 * the result to a cursor, and Dragged turns a hit plus a pointer delta into a new rectangle.
 */
#include "platform/ui/recttracker.h"

#include <QPainter>
#include <QRect>

namespace {

CRect Normalised(CRect r)
{
    r.NormalizeRect();
    return r;
}

} // namespace

QRect CRectTracker::HandleRect(Hit hit) const
{
    const CRect r = Normalised(m_rect);
    const int s = kHandleSize;
    // With left 10, right 50 and size 7, midX is (60 − 7) / 2 = 26, so the handle spans 26 to 33,
    // centred on the edge.
    const int midX = (r.left + r.right - s) / 2, midY = (r.top + r.bottom - s) / 2;
    // Outside the rectangle, touching its edges.
    const int outLeft = r.left - s, outTop = r.top - s, outRight = r.right, outBottom = r.bottom;
    switch (hit) {
    case hitTopLeft: return {outLeft, outTop, s, s};
    case hitTopRight: return {outRight, outTop, s, s};
    case hitBottomRight: return {outRight, outBottom, s, s};
    case hitBottomLeft: return {outLeft, outBottom, s, s};
    case hitTop: return {midX, outTop, s, s};
    case hitRight: return {outRight, midY, s, s};
    case hitBottom: return {midX, outBottom, s, s};
    case hitLeft: return {outLeft, midY, s, s};
    default: return {};
    }
}

CRectTracker::Hit CRectTracker::HitTest(CPoint point) const
{
    // An empty rectangle has no handles and no inside.
    if (Normalised(m_rect).IsRectEmpty()) return hitNothing;
    // The loop relies on hitTopLeft to hitLeft being the contiguous values 0 to 7.
    for (int h = hitTopLeft; h <= hitLeft; ++h)
        if (HandleRect(static_cast<Hit>(h)).contains(point.x, point.y)) return static_cast<Hit>(h);
    return Normalised(m_rect).PtInRect(point) ? hitMiddle : hitNothing;
}

Qt::CursorShape CRectTracker::CursorFor(Hit hit)
{
    switch (hit) {
    case hitTopLeft:
    case hitBottomRight: return Qt::SizeFDiagCursor;
    case hitTopRight:
    case hitBottomLeft: return Qt::SizeBDiagCursor;
    case hitTop:
    case hitBottom: return Qt::SizeVerCursor;
    case hitLeft:
    case hitRight: return Qt::SizeHorCursor;
    case hitMiddle: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

CRect CRectTracker::Dragged(const CRect& start, Hit hit, int dx, int dy)
{
    CRect r = Normalised(start);
    // A corner sets two of these flags, an edge handle one.
    const bool left = hit == hitTopLeft || hit == hitBottomLeft || hit == hitLeft;
    const bool right = hit == hitTopRight || hit == hitBottomRight || hit == hitRight;
    const bool top = hit == hitTopLeft || hit == hitTopRight || hit == hitTop;
    const bool bottom = hit == hitBottomLeft || hit == hitBottomRight || hit == hitBottom;
    // The inside moves the rectangle whole, keeping its size.
    if (hit == hitMiddle) {
        r.OffsetRect(dx, dy);
        return r;
    }
    // hitTopLeft with dx 5, dy −3 on (10,10,50,40) gives (15,7,50,40). Dragging an edge past the
    // opposite one leaves the result inverted.
    if (left) r.left += dx;
    if (right) r.right += dx;
    if (top) r.top += dy;
    if (bottom) r.bottom += dy;
    return r;
}

void CRectTracker::Draw(QPainter& painter) const
{
    const CRect r = Normalised(m_rect);
    if (r.IsRectEmpty()) return;
    // The painter's pen and brush are saved and restored, so the caller's state comes back.
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen, drawRect covers width + 1 pixels, so one is taken off to keep the
    // outline within the rectangle.
    painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int h = hitTopLeft; h <= hitLeft; ++h) painter.drawRect(HandleRect(static_cast<Hit>(h)));
    painter.restore();
}
