// GetDIB: the packed bitmap at the picture's own depth that the quantizer reads.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/image/faceimage.h"
#include "tests/platform/image/testpictures.h"

namespace {

// Reads a little-endian 32-bit value at byte offset at. The top byte is widened before the 24-bit
// shift so the shift cannot reach int's sign bit.
std::uint32_t U32(const std::vector<std::uint8_t>& d, std::size_t at)
{
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24;
}

}  // namespace

TEST(ImageDib, OwnDepthFullPaletteAndReservedBytes)
{
    for (int bpp : {1, 4, 8, 24}) {
        CFaceImage image = bpp == 24 ? MakeGradient(13, 5) : MakeIndexed(13, 5, bpp);
        image.AlphaCreate();  // an alpha channel does not make it 32 bits
        if (bpp <= 8) {
            RGBQUAD q = image.GetPaletteColor(1);
            q.rgbReserved = 77;
            image.SetPaletteColor(1, q);
        }
        const std::vector<std::uint8_t> dib = image.GetDIB();
        const std::size_t colours = bpp <= 8 ? std::size_t(1) << bpp : 0;
        // The expected size is a 40-byte header, plus 4 bytes per palette entry (2^bpp entries,
        // none at 24 bits), plus 5 rows of GetEffWidth bytes each.
        ASSERT_EQ(dib.size(), 40 + 4 * colours + std::size_t(image.GetEffWidth()) * 5) << bpp;
        // Offsets follow the BITMAPINFOHEADER layout: 0 header size, 4 width, 8 height, 14 bit
        // count, 32 colours used.
        EXPECT_EQ(U32(dib, 0), 40u);
        EXPECT_EQ(U32(dib, 4), 13u);
        EXPECT_EQ(U32(dib, 8), 5u);
        EXPECT_EQ(dib[14], bpp);
        EXPECT_EQ(U32(dib, 32), colours);  // colours used
        if (bpp <= 8) {
            // Palette entry 1 starts at byte 44 and is stored as blue, green, red, reserved. Byte
            // 47 is therefore the 77 set above, and byte 46 is red.
            EXPECT_EQ(dib[40 + 4 + 3], 77);
            EXPECT_EQ(dib[40 + 4 + 2], image.GetPaletteColor(1).rgbRed);
        }
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(std::memcmp(&dib[40 + 4 * colours + std::size_t(y) * image.GetEffWidth()], image.GetBits(y),
                                  image.GetEffWidth()),
                      0)
                << bpp << " row " << y;
    }
    // The clipboard form still carries alpha as 32 bits.
    CFaceImage alpha = MakeGradient(3, 3);
    alpha.AlphaCreate();
    // Byte 14 is the bit count.
    EXPECT_EQ(alpha.EncodeDIB()[14], 32);
    CFaceImage empty;
    EXPECT_TRUE(empty.GetDIB().empty());
}
