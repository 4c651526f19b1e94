// Random values for Noise and Jitter: a hash of the pixel's position and a
// seed drawn once per operation, so any row can be computed on any thread.
#pragma once

#include <cstdint>

// Seed of the next random operations; 0 (the default) draws a new one each time.
void SetImageRandomSeed(std::uint64_t seed);
std::uint64_t NextImageRandomSeed();

inline std::uint64_t RandomAt(std::uint64_t seed, std::uint64_t x, std::uint64_t y)
{
    std::uint64_t z = seed + (y << 32 | x) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A value from -limit to limit (limit below 2^16).
inline int RandomOffset(std::uint64_t bits, int limit)
{
    return static_cast<int>(bits % static_cast<std::uint64_t>(2 * limit + 1)) - limit;
}
