// The square windows of Median, Erode, Dilate and Edge.
#pragma once

#include "platform/image/argcheck.h"

constexpr int kMaxWindowSize = 99;

// Half the side of the centred window for size (an even size widens by one),
// or -1 after refusing the size with the picture's last error.
inline int WindowRadius(CFaceImage& image, const char* operation, int size)
{
    if (!CheckInt(image, operation, "window size", size, 1, kMaxWindowSize)) return -1;
    return size / 2;
}
