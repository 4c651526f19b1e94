// Glue between the codecs that work on byte buffers (rawcodecs.h) and the
// kit's codec table: reads the rest of the stream, decodes, and moves the
// result into the picture; encoding goes the other way.
#pragma once

#include "platform/image/codecs/codectable.h"
#include "platform/image/codecs/rawcodecs.h"

namespace imagecodec {

using RawDecoder = std::function<bool(Buffer, RawPicture&, std::string&)>;
using RawEncoder = bool (*)(const RawPicture&, const CFaceImage&, Bytes&, std::string&);
using PlainEncoder = bool (*)(const RawPicture&, Bytes&, std::string&);

bool DecodeThrough(CImageFile& file, CFaceImage& image, const RawDecoder& decode);
bool EncodeThrough(CImageFile& file, CFaceImage& image, RawEncoder encode);
// Encoders without options.
bool EncodeThrough(CImageFile& file, CFaceImage& image, PlainEncoder encode);

// The picture's pixels, palette and alpha as a RawPicture, and back.
RawPicture ToRaw(const CFaceImage& image);
bool FromRaw(const RawPicture& raw, CFaceImage& image);

} // namespace imagecodec
