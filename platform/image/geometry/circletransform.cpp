// CircleTransform: lens-like distortions around the centre of the picture.
#include <algorithm>
#include <cmath>

#include "platform/image/argcheck.h"
#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"
#include "platform/image/geometry/interpolate.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Type is accepted only from kPunch to kBathroom, in this order.
enum { kPunch, kPinch, kTwirl, kCylinder, kBathroom };

}  // namespace

bool CFaceImage::CircleTransform(int type, long rmax, double koeff)
{
    if (!RequireValid("CircleTransform")) return false;
    if (!CheckInt(*this, "CircleTransform", "type", type, kPunch, kBathroom) ||
        !CheckInt(*this, "CircleTransform", "radius", rmax, 0, 1 << 28) ||
        !kitops::CheckReal(*this, "CircleTransform", "strength", koeff, 0, 1000))
        return false;
    // The centre lies between the middle pixels on even sizes. For example, width 4 gives xc 1.5.
    const double xc = (m_width - 1) * 0.5, yc = (m_height - 1) * 0.5;
    // A radius of 0 asks for the default: half the width for kCylinder, otherwise half the shorter
    // side.
    const double radius = rmax > 0                ? static_cast<double>(rmax)
                          : type == kCylinder ? m_width * 0.5
                                                  : std::min(m_width, m_height) * 0.5;
    // Strength 50 gives power 1.5; strength 0 gives 1, which leaves kPunch and kPinch unchanged.
    const double power = 1 + koeff / 100;
    // The strip width for the ribbed effect is at least 2. For example, strength 0.5 gives 8 and
    // strength 1 gives 16.
    const int strip = std::max(2, static_cast<int>(16 * koeff));
    // Warp calls the lambda for each output row to fill the source position of every pixel, then
    // samples bilinearly and repeats the edge for positions outside the picture.
    return Warp("CircleTransform", m_width, m_height, interp::kBilinear, interp::kRepeat, nullptr,
                [=, w = m_width](int y, double* xs, double* ys) {
                    const double dy = y - yc;
                    for (int x = 0; x < w; ++x) {
                        const double dx = x - xc;
                        const double r = std::sqrt(dx * dx + dy * dy);
                        double sx = x, sy = y;
                        switch (type) {
                        case kPunch:
                        case kPinch:
                            // Source radius r' = R (r / R)^p: p > 1 swells the centre, 1 / p shrinks it.
                            if (r > 0 && r < radius) {
                                // Multiplying the offset by f = (r/R)^e moves the source radius to
                                // r·f. For example, with kPunch, p 1.5, R 100 and r 25, f = 0.5,
                                // so the source lies 12.5 from the centre.
                                const double f = std::pow(r / radius, type == kPunch ? power - 1 : 1 / power - 1);
                                sx = xc + dx * f;
                                sy = yc + dy * f;
                            }
                            break;
                        case kTwirl:
                            // Turned by up to strength / 100 half turns, most at the centre.
                            if (r < radius) {
                                // t is 1 at the centre and 0 at the rim, so the turn fades to
                                // nothing at the circle's edge and the result joins the untouched
                                // outside without a seam.
                                const double t = 1 - r / radius;
                                const double a = koeff / 100 * kPi * t * t;
                                sx = xc + dx * std::cos(a) - dy * std::sin(a);
                                sy = yc + dx * std::sin(a) + dy * std::cos(a);
                            }
                            break;
                        case kCylinder:
                            // Wrapped round an upright cylinder: the middle swells, the sides recede.
                            if (std::fabs(dx) < radius) sx = xc + 2 * radius / kPi * std::asin(dx / radius);
                            break;
                        default:
                            // Ribbed glass: strips of the picture, each showing twice its width.
                            sx = x + x % strip - strip / 2;
                            break;
                        }
                        xs[x] = sx;
                        ys[x] = sy;
                    }
                },
                nullptr);
}
