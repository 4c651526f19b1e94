// CRectTracker: a rectangle the user moves and resizes with the mouse: a
// dotted outline with eight handles just outside it (four corners, four
// edge middles), a resize cursor over each handle and a move cursor inside.
#pragma once

#include "platform/base/geometry.h"

#include <Qt>

class QPainter;
class QRect;

class CRectTracker {
public:
    // What a point is over: a handle, the inside, or nothing.
    enum Hit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight,
        hitBottomRight,
        hitBottomLeft,
        hitTop,
        hitRight,
        hitBottom,
        hitLeft,
        hitMiddle,
    };
    static constexpr int kHandleSize = 7;

    // Handles win over the inside, so a small rectangle stays resizable.
    Hit HitTest(CPoint point) const;
    // The cursor over what HitTest found; hitNothing keeps the default.
    static Qt::CursorShape CursorFor(Hit hit);
    // The rectangle a drag by (dx, dy) makes from start: the handle's edges
    // follow the pointer, the inside moves it whole. It may come out inverted.
    static CRect Dragged(const CRect& start, Hit hit, int dx, int dy);
    QRect HandleRect(Hit hit) const;
    // Draws the outline and handles of the normalised rectangle, if it has an area.
    void Draw(QPainter& painter) const;

    CRect m_rect;
};
