// Vertical position of one histogram count in the histogram bar: the baseline
// lies at barHeight - 10 and the largest count reaches y = 40.
#pragma once

#include <cmath>

namespace HistogramCurve {

inline int Y(long count, long largest, int barHeight, bool logScale)
{
    const int base = barHeight - 10;
    const int height = barHeight - 50;
    if (largest <= 0) return base;
    if (logScale)
        return static_cast<int>(base - std::log10(count + 1.0) * height / std::log10(largest + 1.0));
    const float factor = static_cast<float>(height) / static_cast<float>(largest);
    return static_cast<int>(base - count * factor);
}

} // namespace HistogramCurve
