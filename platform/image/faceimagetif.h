// TIFF writer of several pages in one file.
#pragma once

#include "platform/image/faceimage.h"

class CFaceImageTIF : public CFaceImage {
public:
    using CFaceImage::Encode;

    // One page per picture, each with its own depth, palette and compression
    // (its TIFF codec option).
    bool Encode(CImageFile* file, CFaceImage** pages, int count) { return Encode(file, pages, count, FORMAT_TIF); }
};
