// The table of file formats of the imaging kit.
//
// Adding a format = one file in platform/image/codecs/ plus one line in
// codectable.cpp. The file defines one constant
//
//     extern const ImageCodec kXxxCodec = {FORMAT_XXX, "XXX", SniffXxx, DecodeXxx, EncodeXxx, nullptr};
//
// and codectable.cpp lists &kXxxCodec in kCodecs (declare it there with
// `extern const ImageCodec kXxxCodec;`). The contract of the functions:
//
// - sniff(head, length): true when the first bytes of a stream (up to
//   kSniffBytes, fewer for short files) are this format. Only cheap checks of
//   magic numbers; may be null for formats that cannot be told by content.
//   Detection asks the codecs in table order: weak signatures go last.
// - decode(file, image): reads ONE picture from the stream's current position
//   into image. image.GetFrame() is the frame to read (0 = first); set
//   image.SetNumFrames(n) for multi-frame formats. Build the picture with
//   image.Create(w, h, bpp) (it enforces the pixel cap and fails with an
//   error for oversized pictures: check its result), fill it through
//   image.GetBits(row) (rows from the BOTTOM, GetEffWidth() bytes each),
//   SetPalette / SetPaletteColor, AlphaCreate + AlphaGetPointer, SetXDPI,
//   SetTransIndex, SetFrameDelay. On bad input (truncated, malformed,
//   oversized) return false after image.SetLastError("reason"); never read
//   outside the file's bytes or trust a size field: the stream is outside
//   input. Poll image.GetEscape() in long loops and report image.SetProgress.
//   The caller clears the picture before and after a failure, and sets the
//   type after a success.
// - encode(file, image): writes the picture at the stream's position; the
//   codec chooses the depth it can write (converting a copy, never the
//   caller's picture). On failure (write error, unsupported depth) return
//   false after image.SetLastError("reason"). Null for read-only formats.
// - encodeMulti(file, pages, count): several pictures into one file (TIFF
//   pages, GIF frames); null when the format holds one picture. Errors go to
//   pages[0]->SetLastError.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/faceimage.h"

struct ImageCodec {
    int type;  // ImageType id
    const char* name;
    bool (*sniff)(const std::uint8_t* head, size_t length);
    bool (*decode)(CImageFile& file, CFaceImage& image);
    bool (*encode)(CImageFile& file, CFaceImage& image);
    bool (*encodeMulti)(CImageFile& file, CFaceImage* const* pages, int count);
};

// Bytes a sniff function may look at.
constexpr size_t kSniffBytes = 64;

// The codec of a format id; null when the kit has none.
const ImageCodec* FindCodec(int type);
// The first codec in table order whose sniff accepts the bytes; null if none.
const ImageCodec* SniffCodec(const std::uint8_t* head, size_t length);
