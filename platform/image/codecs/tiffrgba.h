// TIFF pages of every layout the codec has no reader of its own for, through
// libtiff's RGBA reader, with the mends its 4.5 release needs.
#pragma once

#include <tiffio.h>

#include <string>

#include "platform/image/faceimage.h"

// Reads the current page (w x h pixels) into a 24-bit picture, with an alpha
// channel when the page has extra samples. On failure the reason is the first
// error libtiff reported (libtiffError, filled while it reads), else our own.
bool ReadTiffRgba(TIFF* tif, CFaceImage& image, const std::string& libtiffError, int w, int h);
