// Rotate2: a turn by any angle, sampled through the interpolation core.
#include <cmath>

#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"

namespace {

constexpr double kMaxDegrees = 1e6;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

bool CFaceImage::Rotate2(double angle, CFaceImage* dst, int interpolation, int overflow, const RGBQUAD* colour,
                         bool optimizeRightAngles, bool keepOriginalSize)
{
    if (!RequireValid("Rotate2")) return false;
    if (!kitops::CheckReal(*this, "Rotate2", "angle", angle, -kMaxDegrees, kMaxDegrees)) return false;
    double degrees = std::fmod(angle, 360.0);
    if (degrees < 0) degrees += 360.0;
    if (optimizeRightAngles) {
        const bool sameSize = !keepOriginalSize || m_width == m_height;
        if (degrees == 0) {
            if (dst) *dst = *this;
            return true;
        }
        if (degrees == 180) return Rotate180(dst);
        if (degrees == 90 && sameSize) return RotateRight(dst);
        if (degrees == 270 && sameSize) return RotateLeft(dst);
    }
    // Clockwise on screen; kit rows count upwards, so target offset (dx, dy)
    // from the centre samples the source at the offset turned by +angle.
    const double radians = degrees * kPi / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    double outW = m_width, outH = m_height;
    if (!keepOriginalSize) {
        // The bounding box of the turned picture; a hair of rounding never adds a column.
        outW = std::ceil(std::fabs(c) * m_width + std::fabs(s) * m_height - 1e-6);
        outH = std::ceil(std::fabs(s) * m_width + std::fabs(c) * m_height - 1e-6);
    }
    const double srcCx = (m_width - 1) * 0.5, srcCy = (m_height - 1) * 0.5;
    const double dstCx = (outW - 1) * 0.5, dstCy = (outH - 1) * 0.5;
    return Warp("Rotate2", static_cast<int>(outW), static_cast<int>(outH), interpolation, overflow, colour,
                [=](int y, double* xs, double* ys) {
                    const double dy = y - dstCy;
                    for (int x = 0; x < static_cast<int>(outW); ++x) {
                        const double dx = x - dstCx;
                        xs[x] = srcCx + c * dx - s * dy;
                        ys[x] = srcCy + s * dx + c * dy;
                    }
                },
                dst);
}
