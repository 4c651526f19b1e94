/*
 * CropOfSelection fills a CropRequest either from the outline's corners or from the picture's
 * selection box, and ApplyCrop then picks the rotated or the boxed kit call by request.rotated.
 * The request is reset first, so a false answer leaves it at its defaults.
 */
#include "app/imageops/cropselection.h"

#include "app/demodoc.h"
#include "platform/image/faceimage.h"

#include <cmath>
#include <cstdint>

namespace {

long Distance(const CPoint& a, const CPoint& b)
{
    // Corners lie anywhere in the 32-bit range: the squares need 64 bits.
    const std::int64_t dx = std::int64_t(a.x) - b.x, dy = std::int64_t(a.y) - b.y;
    return static_cast<long>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

} // namespace

bool CropOfSelection(const SelectionOutline& outline, const CFaceImage& picture, CropRequest& request)
{
    request = CropRequest{};
    if (outline.rect && outline.count == 5) {
        const CPoint* pts = outline.points.data();
        int i = 0;
        // Example: corners (0,5), (4,2), (9,6), (5,9). Only (4,2) has the least y, so i = 1. Its
        // neighbours are next (9,6), which gives the width side of about 6, and prev (0,5), which
        // gives the height side.
        for (int k = 1; k < 4; ++k)  // the topmost corner; the leftmost, then the last of equals
            if (pts[k].y < pts[i].y || (pts[k].y == pts[i].y && pts[k].x <= pts[i].x)) i = k;
        const CPoint& c = pts[i];
        const CPoint& prev = pts[i == 0 ? 3 : i - 1];
        // i is at most 3, so next is at most pts[4], still inside the five points.
        const CPoint& next = pts[i + 1];
        request.rotated = true;
        request.x = c.x;
        request.y = c.y;
        request.width = Distance(c, next);
        request.height = Distance(c, prev);
        request.angle = static_cast<float>(std::atan2(double(next.y) - c.y, double(next.x) - c.x));
        return true;
    }
    CRect box;
    if (!picture.SelectionGetBox(box)) return false;
    const long h = picture.GetHeight();
    // Rows are flipped so that row t counts from the top as h - t - 1. For example, with a height
    // of 100, a top of 10 becomes 89.
    request.box = CRect(box.left, h - box.top - 1, box.right, h - box.bottom - 1);
    return true;
}

bool ApplyCrop(CFaceImage& picture, const CropRequest& request)
{
    if (!request.rotated) return picture.Crop(request.box, nullptr);
    // A side of 0 or less is refused before the kit call.
    if (request.width <= 0 || request.height <= 0) return false;
    return picture.CropRotatedRectangle(request.x, request.y, request.width, request.height, request.angle, nullptr);
}
