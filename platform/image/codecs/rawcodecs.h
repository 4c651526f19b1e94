// Decoders and encoders of the formats written here, over byte buffers.
// A decoder fills a RawPicture or returns false with an error text naming the
// format and the reason; it never reads outside the buffer. `frame` selects
// the picture of a file that holds several (icons); frameCount reports them.
#pragma once

#include "platform/image/codecs/rawpicture.h"

#include <functional>

namespace imagecodec {

struct Buffer {
    const std::uint8_t* data;
    std::size_t size;
};
using Bytes = std::vector<std::uint8_t>;

// Codec options (CFaceImage::SetCodecOption with the format's id).
constexpr std::uint32_t kPnmPlain = 1;  // PNM: write the plain (ASCII) variants
constexpr std::uint32_t kTgaRle = 1;    // TGA: run-length encode
constexpr std::uint32_t kIcoCursor = 1; // ICO: write a cursor (CUR)

// PNM: reads P1-P6 (16-bit samples scaled to 8 bits); writes P4 for black and
// white pictures, P5 for grey ramps, P6 otherwise; `plain` writes P1/P2/P3.
bool DecodePNM(Buffer in, RawPicture& pic, std::string& error);
bool EncodePNM(const RawPicture& pic, bool plain, Bytes& out, std::string& error);

// TGA: reads colour-mapped, true-colour and grey pictures, raw or run-length
// encoded; writes 8-bit colour-mapped or 24/32-bit (32 when there is alpha).
bool DecodeTGA(Buffer in, RawPicture& pic, std::string& error);
bool EncodeTGA(const RawPicture& pic, bool rle, Bytes& out, std::string& error);

// PCX: reads 1, 2, 4 and 8 bits per plane with 1, 3 or 4 planes; writes 1, 4,
// 8 and 24-bit pictures.
bool DecodePCX(Buffer in, RawPicture& pic, std::string& error);
bool EncodePCX(const RawPicture& pic, Bytes& out, std::string& error);

// WBMP type 0 (black and white); writing thresholds other pictures at grey 128.
bool DecodeWBMP(Buffer in, RawPicture& pic, std::string& error);
bool EncodeWBMP(const RawPicture& pic, Bytes& out, std::string& error);

// Sun raster: depths 1, 8, 24 and 32, raw or run-length encoded, with or without
// an RGB colour map; writes standard (unencoded) files.
bool DecodeRAS(Buffer in, RawPicture& pic, std::string& error);
bool EncodeRAS(const RawPicture& pic, Bytes& out, std::string& error);

// PGX (one grey component, 1-16 bits, either byte order); writes 8-bit grey.
bool DecodePGX(Buffer in, RawPicture& pic, std::string& error);
bool EncodePGX(const RawPicture& pic, Bytes& out, std::string& error);

// ICO/CUR: bitmap and PNG-compressed entries; the AND mask becomes alpha.
// `png` decodes an embedded PNG entry (the kit's PNG codec); without it such
// entries are refused. Writes one entry as a bitmap, as a cursor when `cursor`.
using PngDecoder = std::function<bool(Buffer, RawPicture&, std::string&)>;
bool DecodeICO(Buffer in, int frame, const PngDecoder& png, RawPicture& pic, std::string& error);
bool EncodeICO(const RawPicture& pic, bool cursor, Bytes& out, std::string& error);

// JPEG 2000 through OpenJPEG, as a JP2 file (`jp2`) or a bare code stream.
// Quality 1-99 compresses lossily at the ratio 100 - quality to 1; 100 and
// above (and 0) is lossless. With a reduction the picture is decoded at the
// smallest resolution level whose longer side still has `side` pixels, and
// the full size is reported.
struct J2KReduction {
    int side = 0;
    int fullWidth = 0;
    int fullHeight = 0;
};
bool DecodeJ2K(Buffer in, bool jp2, RawPicture& pic, std::string& error, J2KReduction* reduction = nullptr);
bool EncodeJ2K(const RawPicture& pic, bool jp2, int quality, Bytes& out, std::string& error);

// Windows and enhanced metafiles, rendered on white at their own size (read only).
bool DecodeWMF(Buffer in, RawPicture& pic, std::string& error);

} // namespace imagecodec
