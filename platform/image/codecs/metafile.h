// The two metafile readers behind DecodeWMF, and how they hand over a rendering.
#pragma once

#include "platform/image/codecs/rawcodecs.h"

#include <QImage>

namespace imagecodec {

// Largest side of a rendered metafile; larger drawings are scaled down to it.
constexpr int kMaxMetafileSide = 4096;

// Picture size for a drawing of the given logical size at `unitsPerInch` (96 dpi).
QSize MetafilePixels(double width, double height, double unitsPerInch);
QImage NewMetafileCanvas(QSize pixels);
void CanvasToPicture(const QImage& canvas, RawPicture& pic);

bool PlayWMF(Buffer in, RawPicture& pic, std::string& error);
bool PlayEMF(Buffer in, RawPicture& pic, std::string& error);

} // namespace imagecodec
