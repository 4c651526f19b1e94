// What the file dialog's preview shows of one file, made on a worker: the
// picture decoded at reduced size where the format allows, capped to a side
// that keeps painting cheap, its bitmap and the facts of the info lines.
#pragma once

#include "platform/image/faceimage.h"
#include "platform/image/previewload.h"

#include <QImage>
#include <QString>

#include <functional>

struct PreviewResult {
    bool ok = false;
    CFaceImage image;  // at most `cap` pixels on its longer side
    QImage bitmap;     // image as painted
    int width = 0;     // the picture in the file
    int height = 0;
    int bpp = 0;
    long long fileSize = 0;
};

// The decode behind MakePreview; tests put a slow or counting one in its place.
using PreviewDecoder = std::function<bool(const char* path, int side, PreviewPicture& out)>;
PreviewDecoder SetPreviewDecoder(PreviewDecoder decoder);

// Any thread; touches only the file and its own result.
PreviewResult MakePreview(const QString& path, int cap);
