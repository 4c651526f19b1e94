// Argument checks beside kitops::CheckReal and kitops::CheckSize; each records
// its refusal as the picture's last error ("<operation>: <what> ...").
#pragma once

#include <cstdint>

class CFaceImage;

// An integer in lo..hi.
bool CheckInt(CFaceImage& image, const char* operation, const char* what, std::int64_t value, std::int64_t lo,
              std::int64_t hi);
// Interpolation method (1..6, 8) and overflow rule (2..6) of the interpolation core.
bool CheckInterpolation(CFaceImage& image, const char* operation, int method, int overflow);
