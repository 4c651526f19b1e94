// The ellipse transform: squeezes the whole picture into its inscribed
// ellipse (a circle of radius r maps onto the square of half-side r).
#pragma once

class CFaceImage;

struct StretchPoint {
    double u, v;
};
// (x, y) scaled by r / max(|x|, |y|), r its distance from the origin.
StretchPoint EllipseStretchPoint(double x, double y);
// The transformed picture (alpha kept, no selection) into out.
bool EllipseTransform(const CFaceImage& picture, CFaceImage& out);
