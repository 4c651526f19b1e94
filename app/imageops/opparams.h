// Dialog values into the command parameters p0..p4, refused when they do not
// fit: a command whose values are out of range runs nothing.
#pragma once

#include <cmath>
#include <limits>
#include <optional>

// value x 1000 cut toward zero (the product in double, as the dialogs show it).
inline std::optional<int> MilliParam(float value)
{
    const double v = std::trunc(static_cast<double>(value) * 1000.0);
    if (!std::isfinite(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

// An integer inside [lo, hi].
template <class Int>
std::optional<int> RangeParam(Int value, long long lo, long long hi)
{
    const auto v = static_cast<long long>(value);
    if (value < 0 && v >= 0) return std::nullopt;  // an unsigned value beyond long long
    if (v < lo || v > hi) return std::nullopt;
    return static_cast<int>(v);
}
