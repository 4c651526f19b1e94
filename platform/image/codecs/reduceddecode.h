// Decoders that can leave out detail: the picture at the smallest size whose
// longer side still has `side` pixels (the full size when side is 0 or the
// file is smaller), with the file's own size. For previews.
#pragma once

#include "platform/image/faceimage.h"

bool DecodeJpegReduced(CImageFile& file, CFaceImage& image, int side, int& fullWidth, int& fullHeight);
bool DecodeJ2KReduced(CImageFile& file, CFaceImage& image, bool jp2, int side, int& fullWidth, int& fullHeight);
