// Pictures for previews: decoded with as little work as the format allows
// (JPEG and JPEG 2000 leave out detail the preview cannot show), together
// with the size of the picture in the file.
#pragma once

#include "platform/image/faceimage.h"

struct PreviewPicture {
    CFaceImage image;  // at least `side` pixels on its longer side, unless the file's is smaller
    int width = 0;     // the picture in the file
    int height = 0;
};

// False with the reason in out.image.GetLastError().
bool LoadPreviewPicture(const char* path, int side, PreviewPicture& out);
