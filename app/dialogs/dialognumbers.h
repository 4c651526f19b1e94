// Conversions of dialog values into the integers the commands store.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Truncates toward zero into [lo, hi]; NaN gives 0.
template <typename Int>
Int SaturateTrunc(long double v)
{
    if (std::isnan(v)) return 0;
    constexpr long double lo = std::numeric_limits<Int>::min();
    constexpr long double hi = std::numeric_limits<Int>::max();
    if (v <= lo) return std::numeric_limits<Int>::min();
    if (v >= hi) return std::numeric_limits<Int>::max();
    return static_cast<Int>(std::trunc(v));
}

// A real dialog value as the commands pass it: value x 1000 cut toward zero.
// The product is formed in double: a float slope of 0.01f is just below 0.01
// and must give 9, which single precision would round up to 10.
inline int Milli(float v)
{
    return SaturateTrunc<int>(static_cast<long double>(static_cast<double>(v) * 1000.0));
}
