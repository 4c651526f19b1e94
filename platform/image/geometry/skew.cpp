// Skew: rows slide sideways and columns up or down in proportion to their
// distance from a pivot.
#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"
#include "platform/image/geometry/interpolate.h"

bool CFaceImage::Skew(double xgain, double ygain, long xpivot, long ypivot, bool interpolate)
{
    if (!RequireValid("Skew")) return false;
    if (!kitops::CheckReal(*this, "Skew", "x slope", xgain, -1e4, 1e4) ||
        !kitops::CheckReal(*this, "Skew", "y slope", ygain, -1e4, 1e4))
        return false;
    // Uncovered parts become white, transparent where the picture has alpha.
    const RGBQUAD background{255, 255, 255, 0};
    const double px = static_cast<double>(xpivot), py = static_cast<double>(ypivot);
    return Warp("Skew", m_width, m_height, interpolate ? interp::kBilinear : interp::kNearest, interp::kBackground,
                &background,
                [=, w = m_width](int y, double* xs, double* ys) {
                    for (int x = 0; x < w; ++x) {
                        xs[x] = x - xgain * (y - py);
                        ys[x] = y - ygain * (x - px);
                    }
                },
                nullptr);
}
