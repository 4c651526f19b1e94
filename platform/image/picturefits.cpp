/*
 * Decides whether a picture of a given size may be made: first against the pixel cap, then against
 * memory for the padded pixel rows, an optional one-byte-per-pixel alpha plane and any extra
 * bytes. A refusal gives the size in its reason.
 */
#include "platform/image/picturefits.h"

#include "platform/image/memorycheck.h"
#include "platform/image/pixelcap.h"

namespace {

std::string SizeText(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

}  // namespace

bool WithinPixelCap(std::uint64_t width, std::uint64_t height, std::string& error)
{
    // Each side is at most the cap, so the product cannot overflow.
    if (width <= kImageMaxPixels && height <= kImageMaxPixels && width * height <= kImageMaxPixels) return true;
    error = "Picture too large: " + SizeText(width, height);
    return false;
}

bool PictureFits(std::uint64_t width, std::uint64_t height, int bpp, bool alpha, std::uint64_t beside,
                 std::string& error)
{
    if (!WithinPixelCap(width, height, error)) return false;
    // Example: width 1000 at 24 bpp gives (24000 + 31) / 32 * 4 = 3000 bytes per row.
    const std::uint64_t bytes = PictureRowBytes(width, bpp) * height + (alpha ? width * height : 0) + beside;
    std::string refusal;
    if (MemoryAvailableFor(bytes, "the picture", refusal)) return true;
    error = "Picture of " + SizeText(width, height) + ": " + refusal;
    return false;
}
