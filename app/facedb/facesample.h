// The stored face: 92 x 112 grey bytes, the picture's bottom row first.
#pragma once

#include "platform/base/cstring.h"
#include "platform/db/database.h"

class CFaceImage;

constexpr int kFaceWidth = 92;
constexpr int kFaceHeight = 112;
constexpr int kFaceSampleSize = kFaceWidth * kFaceHeight;  // 10304

// 0.587 G + 0.299 R + 0.114 B summed in that order in double precision and cut
// toward zero. That loses one level for many greys ((128, 128, 128) gives 127),
// which is the stored format: recognition compares probes made the same way.
int FaceGreyLevel(int red, int green, int blue);

// Byte 92 y + x is pixel (x, y), y counted from the bottom. Refuses pictures
// that are not 92 x 112.
bool MakeFaceSample(const CFaceImage& picture, CByteArray& sample, CString& error);
