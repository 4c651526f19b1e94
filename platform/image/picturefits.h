// Whether the kit can hold a picture of a given size: Create asks, and so do
// decoders before a library sets up anything sized by the picture, so that a
// file declaring a picture beyond the caps costs nothing before its refusal.
#pragma once

#include <cstdint>
#include <string>

// Bytes of one row of the kit's pixels (bpp 1, 4, 8 or 24), padded to 4 bytes.
inline std::uint64_t PictureRowBytes(std::uint64_t width, int bpp)
{
    return (width * static_cast<std::uint64_t>(bpp) + 31) / 32 * 4;
}

// Output bytes a coding can make of one byte at most: deflate spends at
// least two bits on a match of 258 bytes.
constexpr std::uint64_t kDeflateMaxExpansion = 1032;

// Whether `coded` bytes, expanding at most `expansion` times, can give the
// `need` bytes of a picture: a file whose data cannot is refused before
// anything of the picture's size is set up.
inline bool CodedBytesCanFill(std::uint64_t coded, std::uint64_t expansion, std::uint64_t need)
{
    return need / expansion + (need % expansion != 0) <= coded;
}

// False, with "Picture too large: W x H pixels" in error, beyond kImageMaxPixels.
bool WithinPixelCap(std::uint64_t width, std::uint64_t height, std::string& error);

// Within the pixel cap, and the picture's pixels (with an alpha channel when
// alpha) plus `beside` bytes a decoder needs at the same time within the
// memory the process can have; else false with the reason in error.
bool PictureFits(std::uint64_t width, std::uint64_t height, int bpp, bool alpha, std::uint64_t beside,
                 std::string& error);
