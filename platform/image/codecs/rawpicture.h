// The pixel layout the file-format codecs decode into and encode from:
// a device-independent bitmap (rows bottom-up, each padded to 4 bytes,
// 24-bit pixels stored blue, green, red) with its palette and an optional
// 8-bit alpha plane (bottom-up, one byte per pixel, no padding).
#pragma once

#include "platform/base/colour.h"
#include "platform/image/pixelcap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imagecodec {

// Decoders refuse pictures above this many pixels before allocating them.
constexpr std::uint64_t kMaxPixels = kImageMaxPixels;

struct RawPicture {
    int width = 0;
    int height = 0;
    int bpp = 0;                     // 1, 4, 8 or 24
    std::vector<RGBQUAD> palette;    // 2^bpp entries for bpp <= 8
    std::vector<std::uint8_t> bits;  // height * Stride() bytes
    std::vector<std::uint8_t> alpha; // empty or width * height bytes
    long transIndex = -1;            // transparent palette index, -1 = none
    int xDpi = 96;
    int yDpi = 96;
    int frameCount = 1;              // frames or pages the file holds

    std::size_t Stride() const { return ((std::size_t(width) * bpp + 31) / 32) * 4; }
    // y counts from the bottom, as in the bitmap.
    std::uint8_t* Row(int y) { return bits.data() + std::size_t(y) * Stride(); }
    const std::uint8_t* Row(int y) const { return bits.data() + std::size_t(y) * Stride(); }

    std::uint8_t Index(int x, int y) const;
    void SetIndex(int x, int y, std::uint8_t index);
    RGBQUAD Color(int x, int y) const;   // palette resolved; alpha not applied
    void SetColor(int x, int y, RGBQUAD c); // 24-bit pictures only

    // True when the palette is a grey ramp from black to white of 2^bpp steps.
    bool IsGreyRamp() const;
};

// False with error text when the size is empty or above kMaxPixels.
bool CheckDimensions(std::int64_t width, std::int64_t height, std::string& error);
// False with error text when fewer bytes are left than the pixels need at
// least; decoders call it before allocating, so a short file that claims a
// huge picture costs nothing.
bool CheckData(std::uint64_t have, std::uint64_t need, std::string& error);
// Checks the size and allocates zeroed pixels and palette; false with error
// text when the size is refused or the memory for the picture (and the kit's
// copy of it) cannot be had.
bool Allocate(RawPicture& pic, int width, int height, int bpp, std::string& error);
void SetGreyPalette(RawPicture& pic);
void AllocateAlpha(RawPicture& pic, std::uint8_t value = 255);

// Grey value of a colour with the weights 0.299, 0.587, 0.114.
std::uint8_t Luminance(RGBQUAD c);

} // namespace imagecodec
