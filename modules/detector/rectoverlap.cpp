/*
 * Intersects two rectangles and gives the intersection as a share of each one's area; AddCandidate
 * compares these shares with 0.8. Rectangles that only touch count as meeting, but their
 * intersection has zero width or height, so both shares come out 0.
 */
#include "modules/detector/rectoverlap.h"

#include <algorithm>

bool RectOverlap(const CRect& a, const CRect& b, float& coverA, float& coverB)
{
    // The comparisons are inclusive, so a shared edge passes this test.
    if (b.left > a.right || b.top > a.bottom || a.left > b.right || a.top > b.bottom) return false;
    // Widths and products are taken in long long so large rectangles do not overflow int; for a =
    // (0,0,10,10) and b = (5,5,20,20), iw = 5 and ih = 5, so inter = 25.
    const long long iw = std::max(0, std::min(a.right, b.right) - std::max(a.left, b.left));
    const long long ih = std::max(0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
    const double inter = static_cast<double>(iw * ih);
    const double areaA = static_cast<double>(static_cast<long long>(a.Width()) * a.Height());
    const double areaB = static_cast<double>(static_cast<long long>(b.Width()) * b.Height());
    // A degenerate rectangle has no area to cover.
    coverA = areaA > 0 ? static_cast<float>(inter / areaA) : 0.0f;
    coverB = areaB > 0 ? static_cast<float>(inter / areaB) : 0.0f;
    return true;
}
