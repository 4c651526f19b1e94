// Pictures, streams and comparisons shared by the file-format tests.
#pragma once

#include "platform/image/faceimage.h"
#include "platform/image/imagefile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formattest {

using Bytes = std::vector<std::uint8_t>;

// A 29 x 19 test picture (odd sizes exercise row padding). bpp 1 has a black
// and white palette, 4 and 8 a colour palette (8 with grey = true a grey
// ramp), 24 a colour pattern; alpha adds a varying alpha channel.
CFaceImage MakePicture(int bpp, bool alpha, bool grey = false);
// A smooth colour gradient for lossy codecs.
CFaceImage MakeSmoothPicture(int width, int height);

Bytes EncodeToBytes(CFaceImage& image, int type);
bool DecodeBytes(CFaceImage& image, const Bytes& data, int type);

// Empty when both pictures have the same size and colours (and alpha when
// checkAlpha); otherwise where the first difference is.
std::string Difference(const CFaceImage& a, const CFaceImage& b, bool checkAlpha);
double Psnr(const CFaceImage& a, const CFaceImage& b);

Bytes ReadFile(const std::string& path);
std::string FixturePath(const std::string& name);

// Writes data to path and returns path.
std::string WriteFile(const std::string& path, const Bytes& data);

// The picture at path through the kit's Load (side 0) or through the preview
// loader at side: empty when it loads, else the reason.
std::string ReadPicture(const std::string& path, int side, CFaceImage& image);

// Load, and the preview at a side that JPEG decodes at half size.
constexpr int kReadSides[] = {0, 64};

// The file loads through both, each time with the pixels (and alpha) of its
// twin. extension: the files' own, such as ".tif".
void ExpectLoadsLikeItsTwin(const Bytes& file, const Bytes& twin, const std::string& extension);

// Numbers in little-endian order, as TIFF ("II"), BMP and icon files hold them.
inline void PutU16LE(Bytes& b, unsigned v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
inline void PutU32LE(Bytes& b, std::uint32_t v)
{
    PutU16LE(b, v & 0xFFFF);
    PutU16LE(b, v >> 16);
}

} // namespace formattest
