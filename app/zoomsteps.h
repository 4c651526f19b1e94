// The display zoom of an image document runs through 0.125, 0.25, 0.5, 0.75,
// 1, 1.5, 2, 4, 8 and 16.
#pragma once

namespace ZoomSteps {

constexpr float kMin = 0.125f;
constexpr float kMax = 16.0f;

constexpr float In(float zoom)
{
    // Zoom at or above 16 is returned unchanged. Exact float comparisons hold because every step
    // is exactly representable.
    if (zoom >= kMax) return zoom;
    if (zoom == 0.5f) return 0.75f;
    if (zoom == 0.75f) return 1.0f;
    if (zoom == 1.0f) return 1.5f;
    if (zoom == 1.5f) return 2.0f;
    // Outside 0.5 to 1.5 the zoom doubles, so 0.125 goes to 0.25 and 2 goes to 4. A zoom off the
    // list, such as 0.6, becomes 1.2.
    return zoom * 2;
}

constexpr float Out(float zoom)
{
    // At or below 0.125 the zoom is returned unchanged; otherwise Out walks the same steps
    // downward.
    if (zoom <= kMin) return zoom;
    if (zoom == 2.0f) return 1.5f;
    if (zoom == 1.5f) return 1.0f;
    if (zoom == 1.0f) return 0.75f;
    if (zoom == 0.75f) return 0.5f;
    return zoom / 2;
}

} // namespace ZoomSteps
