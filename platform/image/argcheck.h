// Argument checks the kit's operations share; each records its refusal as the
// picture's last error ("<operation>: <what> ...").
#pragma once

#include <cstdint>

class CFaceImage;

// A real number in lo..hi: NaN and infinities are refused before any
// conversion to an integer could misbehave.
bool CheckReal(CFaceImage& image, const char* operation, const char* what, double value, double lo, double hi);
// An integer in lo..hi.
bool CheckInt(CFaceImage& image, const char* operation, const char* what, std::int64_t value, std::int64_t lo,
              std::int64_t hi);
// A picture size the kit can make: both sides at least 1 and at most the pixel cap in all.
bool CheckSize(CFaceImage& image, const char* operation, std::int64_t width, std::int64_t height);
// Interpolation method (1..6, 8) and overflow rule (2..6) of the interpolation core.
bool CheckInterpolation(CFaceImage& image, const char* operation, int method, int overflow);
