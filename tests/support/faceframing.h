// How a detection is scored against an annotated head box: by IoU, or by
// framing (the models frame eyebrows to mouth, so IoU against head boxes stays
// near 0.3 even when well placed). Shared by the detector's tests and benchmarks.
#pragma once

#include "platform/base/geometry.h"

#include <functional>
#include <vector>

namespace FaceFraming {

inline double IoU(const CRect& a, const CRect& b)
{
    CRect i;
    if (!i.IntersectRect(a, b)) return 0;
    const double inter = double(i.Width()) * i.Height();
    return inter / (double(a.Width()) * a.Height() + double(b.Width()) * b.Height() - inter);
}

// The detection's centre lies in the head box and it is 0.3 to 1.5 times the
// box's width.
inline bool Frames(const CRect& box, const CRect& d)
{
    const int cx = (d.left + d.right) / 2, cy = (d.top + d.bottom) / 2;
    return box.PtInRect(CPoint(cx, cy)) && d.Width() >= 0.3 * box.Width() && d.Width() <= 1.5 * box.Width();
}

// One-to-one matching of annotated faces to detections: each box takes the
// unused detection of the best positive quality. Returns the boxes matched;
// used marks the detections taken.
inline int Match(const std::vector<CRect>& boxes, const std::vector<CRect>& detected, std::vector<bool>& used,
                 const std::function<double(const CRect&, const CRect&)>& quality)
{
    used.assign(detected.size(), false);
    int found = 0;
    for (const CRect& box : boxes) {
        int best = -1;
        double bestQuality = 0;
        for (size_t d = 0; d < detected.size(); ++d) {
            const double q = quality(box, detected[d]);
            if (!used[d] && q > bestQuality) {
                bestQuality = q;
                best = static_cast<int>(d);
            }
        }
        if (best >= 0) used[best] = true;
        found += best >= 0;
    }
    return found;
}

}  // namespace FaceFraming
