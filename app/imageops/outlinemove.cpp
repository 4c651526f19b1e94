#include "app/imageops/outlinemove.h"

#include "app/demodoc.h"

#include <algorithm>

namespace {

template <typename Move>
void MoveEach(SelectionOutline& outline, Move move)
{
    for (int i = 0; i < outline.count; ++i) move(outline.points[i]);
}

// A mirror turns the outline's sense round: walking it backwards keeps the
// same corner of a Shift rectangle first, so a later crop cuts it upright.
void Reverse(SelectionOutline& outline)
{
    std::reverse(outline.points.begin(), outline.points.begin() + outline.count);
}

} // namespace

void MirrorOutline(SelectionOutline& outline, int width)
{
    MoveEach(outline, [width](CPoint& p) { p.x = width - 1 - p.x; });
    Reverse(outline);
}

void FlipOutline(SelectionOutline& outline, int height)
{
    MoveEach(outline, [height](CPoint& p) { p.y = height - 1 - p.y; });
    Reverse(outline);
}

void TurnOutlineLeft(SelectionOutline& outline, int height)
{
    MoveEach(outline, [height](CPoint& p) { p = CPoint(p.y, height - 1 - p.x); });
}

void TurnOutlineRight(SelectionOutline& outline, int width)
{
    MoveEach(outline, [width](CPoint& p) { p = CPoint(width - 1 - p.y, p.x); });
}

void ShiftOutline(SelectionOutline& outline, int dx, int dy)
{
    MoveEach(outline, [dx, dy](CPoint& p) { p = CPoint(p.x + dx, p.y + dy); });
}
