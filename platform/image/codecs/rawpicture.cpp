/*
 * Implements RawPicture's pixel access and the size checks and allocation that decoders share.
 * Index and SetIndex pack 1- and 4-bit pixels with the most significant bits first, and Color
 * resolves indices through the palette. Allocate runs CheckDimensions first and then weighs the
 * memory for both the picture and the kit's copy.
 */
#include "platform/image/codecs/rawpicture.h"

#include "platform/image/memorycheck.h"

namespace imagecodec {

std::uint8_t RawPicture::Index(int x, int y) const
{
    const std::uint8_t* row = Row(y);
    switch (bpp) {
    // Pixel x of a 1-bit row is bit 7 - x%8 of byte x/8, so x = 10 reads bit 5 of byte 1. At 4
    // bits the even pixel is the high nibble. Other depths give 0.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8: return row[x];
    default: return 0;
    }
}

void RawPicture::SetIndex(int x, int y, std::uint8_t index)
{
    std::uint8_t* row = Row(y);
    switch (bpp) {
    case 1: {
        const std::uint8_t mask = std::uint8_t(0x80 >> (x & 7));
        // Sets or clears only this pixel's bit, leaving its neighbours in the byte untouched.
        row[x >> 3] = (index & 1) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
        break;
    }
    case 4: {
        const int shift = (x & 1) ? 0 : 4;
        row[x >> 1] = std::uint8_t((row[x >> 1] & ~(15 << shift)) | ((index & 15) << shift));
        break;
    }
    case 8: row[x] = index; break;
    default: break;
    }
}

RGBQUAD RawPicture::Color(int x, int y) const
{
    if (bpp == 24) {
        const std::uint8_t* p = Row(y) + std::size_t(x) * 3;
        // The bytes are blue, green, red, matching RGBQUAD's field order; reserved is 0.
        return {p[0], p[1], p[2], 0};
    }
    const std::uint8_t i = Index(x, y);
    // An index past the palette reads as all-zero black.
    return i < palette.size() ? palette[i] : RGBQUAD{};
}

void RawPicture::SetColor(int x, int y, RGBQUAD c)
{
    std::uint8_t* p = Row(y) + std::size_t(x) * 3;
    p[0] = c.rgbBlue;
    p[1] = c.rgbGreen;
    p[2] = c.rgbRed;
}

bool RawPicture::IsGreyRamp() const
{
    if (bpp > 8 || palette.size() != (std::size_t(1) << bpp))
        return false;
    // The step is 255 for 1 bit, 17 for 4 bits and 1 for 8, so the ramp must end exactly at 255.
    const int step = 255 / int(palette.size() - 1);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const RGBQUAD& q = palette[i];
        if (q.rgbRed != i * step || q.rgbGreen != q.rgbRed || q.rgbBlue != q.rgbRed)
            return false;
    }
    return true;
}

bool CheckDimensions(std::int64_t width, std::int64_t height, std::string& error)
{
    if (width <= 0 || height <= 0) {
        error = "the picture has no pixels";
        return false;
    }
    // Each side is bounded first so the product cannot overflow 64 bits.
    if (width > std::int64_t(kMaxPixels) || height > std::int64_t(kMaxPixels) ||
        std::uint64_t(width) * std::uint64_t(height) > kMaxPixels) {
        error = "the picture is too large (" + std::to_string(width) + " x " +
                std::to_string(height) + ")";
        return false;
    }
    return true;
}

bool CheckData(std::uint64_t have, std::uint64_t need, std::string& error)
{
    if (have >= need)
        return true;
    error = "the file is truncated";
    return false;
}

bool Allocate(RawPicture& pic, int width, int height, int bpp, std::string& error)
{
    if (!CheckDimensions(width, height, error))
        return false;
    // The picture is copied into the kit's own once decoded: both live at once.
    const std::uint64_t bytes = ((std::uint64_t(width) * bpp + 31) / 32) * 4 * std::uint64_t(height);
    if (!MemoryAvailableFor(2 * bytes, "the picture", error))
        return false;
    pic.width = width;
    pic.height = height;
    pic.bpp = bpp;
    pic.bits.assign(pic.Stride() * std::size_t(height), 0);
    pic.palette.assign(bpp <= 8 ? std::size_t(1) << bpp : 0, RGBQUAD{});
    // Clearing alpha keeps a reused picture from carrying an old plane.
    pic.alpha.clear();
    return true;
}

void SetGreyPalette(RawPicture& pic)
{
    const std::size_t n = pic.palette.size();
    for (std::size_t i = 0; i < n; ++i) {
        // With 16 entries this gives 0, 17, ... 255; with 256 entries each one equals its index.
        const auto v = std::uint8_t(i * 255 / (n - 1));
        pic.palette[i] = {v, v, v, 0};
    }
}

void AllocateAlpha(RawPicture& pic, std::uint8_t value)
{
    pic.alpha.assign(std::size_t(pic.width) * pic.height, value);
}

std::uint8_t Luminance(RGBQUAD c)
{
    // Adding 500 rounds to the nearest value: white gives (1000 * 255 + 500) / 1000 = 255.
    return std::uint8_t((299 * c.rgbRed + 587 * c.rgbGreen + 114 * c.rgbBlue + 500) / 1000);
}

} // namespace imagecodec
