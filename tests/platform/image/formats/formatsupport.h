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

} // namespace formattest
