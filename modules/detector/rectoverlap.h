// How much two rectangles cover each other.
#pragma once

#include "platform/base/geometry.h"

// False when they do not meet (rectangles that only touch do meet). Otherwise
// coverA and coverB are the shares of a's and b's area inside the other.
bool RectOverlap(const CRect& a, const CRect& b, float& coverA, float& coverB);
