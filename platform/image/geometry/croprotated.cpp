// CropRotatedRectangle: cuts out a turned rectangle and sets it upright.
#include <cmath>

#include "platform/image/argcheck.h"
#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"
#include "platform/image/geometry/interpolate.h"

bool CFaceImage::CropRotatedRectangle(long topx, long topy, long width, long height, double angle, CFaceImage* dst)
{
    if (!RequireValid("CropRotatedRectangle")) return false;
    if (!kitops::CheckReal(*this, "CropRotatedRectangle", "angle", angle, -1e6, 1e6) ||
        !CheckInt(*this, "CropRotatedRectangle", "corner x", topx, -(1 << 30), 1 << 30) ||
        !CheckInt(*this, "CropRotatedRectangle", "corner y", topy, -(1 << 30), 1 << 30) ||
        !kitops::CheckSize(*this, "CropRotatedRectangle", width, height))
        return false;
    if (angle == 0) return Crop(topx, topy, topx + width, topy + height, dst);
    // Screen coordinates (rows from the top): the width edge leaves the corner
    // along u1, the height edge along u2, at right angles and downwards
    // (rightwards when the width edge runs straight down).
    const double c = std::cos(angle), s = std::sin(angle);
    const double u1[2] = {c, s};
    const double u2[2] = {c > 0 ? -s : s, c > 0 ? c : -c};
    // The result's x axis is the edge direction nearest to the screen's
    // right, so the rectangle turns upright by the smallest turn.
    const double candidates[4][2] = {{u1[0], u1[1]}, {-u1[0], -u1[1]}, {u2[0], u2[1]}, {-u2[0], -u2[1]}};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (candidates[i][0] > candidates[best][0] + 1e-12) best = i;
    const double ax[2] = {candidates[best][0], candidates[best][1]};
    const double ay[2] = {-ax[1], ax[0]};  // a quarter clockwise on screen
    const bool alongWidth = best < 2;
    const long outW = alongWidth ? width : height;
    const long outH = alongWidth ? height : width;
    // Start at the corner pixel from which both axes run into the rectangle.
    double ox = static_cast<double>(topx), oy = static_cast<double>(topy);
    const auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1]; };
    if (dot(u1, ax) < -0.5 || dot(u1, ay) < -0.5) {
        ox += (width - 1) * u1[0];
        oy += (width - 1) * u1[1];
    }
    if (dot(u2, ax) < -0.5 || dot(u2, ay) < -0.5) {
        ox += (height - 1) * u2[0];
        oy += (height - 1) * u2[1];
    }
    // Outside the picture: white, transparent where the picture has alpha.
    const RGBQUAD background{255, 255, 255, 0};
    const int h = m_height;
    CFaceImage out;
    CFaceImage* target = dst ? dst : this;
    const bool done = Warp("CropRotatedRectangle", static_cast<int>(outW), static_cast<int>(outH), interp::kBilinear,
                           interp::kBackground, &background,
                           [=](int y, double* xs, double* ys) {
                               const double v = static_cast<double>(outH - 1 - y);  // result row from the top
                               for (long u = 0; u < outW; ++u) {
                                   xs[u] = ox + u * ax[0] + v * ay[0];
                                   ys[u] = h - 1 - (oy + u * ax[1] + v * ay[1]);
                               }
                           },
                           &out);
    if (!done) return false;
    out.SelectionDelete();
    target->Adopt(out);
    return true;
}
