/*
 * EllipseTransform works through each output pixel. It squeezes the pixel's offset from the centre
 * into a square using the aspect a, maps it with EllipseStretchPoint, and reads the source there
 * with interpolation. The origin is returned unchanged, so the division by max(|x|, |y|) never
 * sees 0.
 */
#include "app/imageops/ellipsetransform.h"

#include "platform/image/faceimage.h"

#include <algorithm>
#include <cmath>

StretchPoint EllipseStretchPoint(double x, double y)
{
    if (x == 0 && y == 0) return {x, y};
    const double r = std::sqrt(x * x + y * y);
    // Example: (3, 4) has r = 5 and d = 5/4, giving (3.75, 5), so a point on the circle of radius
    // 5 lands on the square's edge.
    const double d = r / std::max(std::fabs(x), std::fabs(y));
    return {x * d, y * d};
}

bool EllipseTransform(const CFaceImage& picture, CFaceImage& out)
{
    // A zero width is refused because a divides by it.
    if (!picture.IsValid() || picture.GetWidth() == 0) return false;
    if (!out.Copy(picture, false, false, true)) return false;
    const int width = picture.GetWidth(), height = picture.GetHeight();
    const float xm = width * 0.5f, ym = height * 0.5f;
    const float a = static_cast<float>(height) / static_cast<float>(width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const StretchPoint s = EllipseStretchPoint((x - xm) * a, y - ym);
            out.SetPixelColor(x, y, picture.GetPixelColorInterpolated(s.u / a + xm, s.v + ym, 2, 2, nullptr), false);
        }
    return true;
}
