// The picture class: construction, copies, pixel order, palette and depth.
#include <QImage>
#include <gtest/gtest.h>

#include "platform/image/faceimage.h"
#include "platform/image/qtconvert.h"
#include "tests/platform/image/testpictures.h"

TEST(FaceImage, EmptyPictureIsInvalidAndSafe)
{
    CFaceImage image;
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 0);
    // An empty picture returns a zero colour instead of failing.
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 0);
    image.SetPixelColor(0, 0, RGB(1, 2, 3));  // no effect, no crash
    EXPECT_FALSE(image.GrayScale());
    EXPECT_STRNE(image.GetLastError(), "");
    // The default JPEG quality is 90 even with no picture.
    EXPECT_EQ(image.GetJpegQuality(), 90);
}

TEST(FaceImage, CreateRefusesBadSizesAndDepths)
{
    struct Case { int w, h, bpp; bool ok; };
    // Depths 16 and 2 are refused, as are zero and negative sizes. 2^15 x 2^14 is 536,870,912
    // pixels.
    const Case cases[] = {{1, 1, 1, true}, {3, 2, 4, true}, {5, 5, 8, true}, {7, 3, 24, true}, {2, 2, 32, true},
                          {0, 5, 24, false}, {5, -1, 24, false}, {5, 5, 16, false}, {5, 5, 2, false},
                          {1 << 15, 1 << 14, 8, false}};  // 2^29 pixels: above the cap
    for (const Case& c : cases) {
        CFaceImage image;
        EXPECT_EQ(image.Create(c.w, c.h, c.bpp), c.ok) << c.w << "x" << c.h << "x" << c.bpp;
        EXPECT_EQ(image.IsValid(), c.ok);
        if (!c.ok) {
            EXPECT_STRNE(image.GetLastError(), "");
        }
    }
    CFaceImage big;
    EXPECT_FALSE(big.Create(1 << 15, 1 << 14, 8));
    // The error message must name the reason, not just report failure.
    EXPECT_NE(std::string(big.GetLastError()).find("too large"), std::string::npos);
}

TEST(FaceImage, RowsCountFromTheBottom)
{
    // Three rows given top row first (flip): the array's first row is the top.
    const std::uint8_t rows[3][4] = {{10, 10, 10, 0}, {20, 20, 20, 0}, {30, 30, 30, 0}};
    CFaceImage image;
    // The arguments are width 1, height 3, 24 bits, a stride of 4 bytes per row (3 colour bytes
    // and one pad), and flip. Picture row 0 is the bottom.
    ASSERT_TRUE(image.CreateFromArray(&rows[0][0], 1, 3, 24, 4, true));
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 30);  // bottom row
    EXPECT_EQ(image.GetPixelColor(0, 2).rgbRed, 10);  // top row
    // Without flip the array's first row is kit row 0.
    ASSERT_TRUE(image.CreateFromArray(&rows[0][0], 1, 3, 24, 4, false));
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 10);
    // The QImage for drawing has the top row first.
    EXPECT_EQ(qRed(ToQImage(image).pixel(0, 0)), 30);
}

TEST(FaceImage, CreateFromArray32BitsKeepsAlpha)
{
    const std::uint8_t px[2][4] = {{1, 2, 3, 40}, {5, 6, 7, 80}};
    CFaceImage image;
    // The stride of 8 holds two 4-byte pixels. 32-bit input is stored as 24 bits plus a separate
    // alpha channel.
    ASSERT_TRUE(image.CreateFromArray(&px[0][0], 2, 1, 32, 8, false));
    EXPECT_EQ(image.GetBpp(), 24);
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGet(1, 0), 80);
    // By default GetPixelColor puts the alpha in rgbReserved. Passing false leaves that byte 0.
    EXPECT_EQ(image.GetPixelColor(1, 0), (RGBQUAD{5, 6, 7, 80}));
    EXPECT_EQ(image.GetPixelColor(1, 0, false), (RGBQUAD{5, 6, 7, 0}));
}

TEST(FaceImage, CopiesAreDeep)
{
    CFaceImage original = MakeGradient(8, 6);
    original.AlphaCreate();
    original.SelectionAddRect(CRect(1, 4, 3, 1));
    original.SetJpegQuality(55);

    // The copy is taken by value, so every change lands on it alone. GrayScale turns it to 8 bits,
    // which is the 8 returned.
    auto changeByValue = [](CFaceImage copy) {
        copy.SetPixelColor(0, 0, RGB(255, 255, 255));
        copy.AlphaSet(0, 0, 7);
        copy.SelectionClear();
        copy.GrayScale();
        return copy.GetBpp();
    };
    EXPECT_EQ(changeByValue(original), 8);
    EXPECT_EQ(original.GetBpp(), 24);
    EXPECT_EQ(original.GetPixelColor(0, 0, false), MakeGradient(8, 6).GetPixelColor(0, 0, false));
    // AlphaCreate left 255 at each pixel, and the copy's AlphaSet of 7 did not reach the original.
    EXPECT_EQ(original.AlphaGet(0, 0), 255);
    EXPECT_TRUE(original.SelectionIsValid());

    CFaceImage assigned;
    assigned = original;
    EXPECT_TRUE(SamePixels(assigned, original));
    EXPECT_EQ(assigned.GetJpegQuality(), 55);
    EXPECT_TRUE(assigned.AlphaIsValid());

    // The flags of the copy constructor.
    CFaceImage bare(original, false, false, false);
    // With all three flags false the copy keeps the size but not the pixels, alpha or selection.
    EXPECT_EQ(bare.GetWidth(), 8);
    EXPECT_FALSE(bare.AlphaIsValid());
    EXPECT_FALSE(bare.SelectionIsValid());
    EXPECT_EQ(bare.GetPixelColor(3, 3, false), (RGBQUAD{0, 0, 0, 0}));
}

TEST(FaceImage, ClearSetsEveryPixelByte)
{
    CFaceImage image = MakeGradient(5, 4);
    // After Clear(0) every pixel must read as zero in all four bytes.
    image.Clear(0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(image.GetPixelColor(x, y, false), (RGBQUAD{0, 0, 0, 0}));
}

TEST(FaceImage, PalettePicturesResolveAndSearchThePalette)
{
    for (int bpp : {1, 4, 8}) {
        CFaceImage image = MakeIndexed(9, 5, bpp);
        EXPECT_EQ(image.GetNumColors(), 1 << bpp);
        const std::uint8_t index = image.GetPixelIndex(4, 3);
        // Indexes in the test picture follow (x + 2y) mod 2^bpp. At (4, 3) that is 10, which gives
        // 0 at 1 bit and 10 at 4 and 8 bits.
        EXPECT_EQ(index, (4 + 6) % (1 << bpp));
        EXPECT_EQ(image.GetPixelColor(4, 3, false), image.GetPaletteColor(index));
        // Setting a colour picks the nearest entry.
        RGBQUAD wanted = image.GetPaletteColor(1);
        // Flipping the low bit of red moves the colour one step away from entry 1, and the test
        // expects entry 1 to be picked as nearest.
        wanted.rgbRed = static_cast<std::uint8_t>(wanted.rgbRed ^ 1);
        image.SetPixelColor(2, 2, wanted);
        EXPECT_EQ(image.GetPixelIndex(2, 2), 1) << bpp;
        // Neighbours in packed rows are untouched.
        EXPECT_EQ(image.GetPixelIndex(1, 2), (1 + 4) % (1 << bpp));
        EXPECT_EQ(image.GetPixelIndex(3, 2), (3 + 4) % (1 << bpp));
    }
}

TEST(FaceImage, GrayScaleUsesTheLuminanceWeights)
{
    struct Case { std::uint8_t r, g, b, grey; };
    // 0.299 R + 0.587 G + 0.114 B, rounded.
    const Case cases[] = {{255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 29}, {255, 255, 255, 255},
                          {0, 0, 0, 0}, {128, 128, 128, 128}, {10, 200, 30, 124}};
    CFaceImage image;
    image.Create(static_cast<int>(std::size(cases)), 1, 24);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        image.SetPixelColor(i, 0, RGB(cases[i].r, cases[i].g, cases[i].b));
    ASSERT_TRUE(image.GrayScale());
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_TRUE(image.IsGrayScale());
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const RGBQUAD c = image.GetPixelColor(i, 0);
        EXPECT_EQ(c.rgbRed, cases[i].grey) << i;
        EXPECT_EQ(c.rgbGreen, cases[i].grey);
        EXPECT_EQ(c.rgbBlue, cases[i].grey);
    }
}

TEST(FaceImage, GrayScaleOfPalettePictureGreysEachEntry)
{
    CFaceImage image = MakeIndexed(6, 3, 4);
    CFaceImage before(image);
    ASSERT_TRUE(image.GrayScale());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            const RGBQUAD c = before.GetPixelColor(x, y, false);
            // GrayScale changes the palette entries, not the indexes, so each pixel must equal
            // GrayOf of its old colour.
            EXPECT_EQ(image.GetPixelColor(x, y).rgbRed, CFaceImage::GrayOf(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
}

TEST(FaceImage, IncreaseAndDecreaseBppKeepColours)
{
    // Palette -> more bits: the same colours.
    for (int from : {1, 4, 8})
        for (int to : {4, 8, 24}) {
            // Targets at or below the source depth are skipped, leaving 1→4, 1→8, 1→24, 4→8, 4→24
            // and 8→24.
            if (to <= from) continue;
            CFaceImage image = MakeIndexed(7, 5, from);
            const CFaceImage before(image);
            ASSERT_TRUE(image.IncreaseBpp(to));
            EXPECT_EQ(image.GetBpp(), to);
            EXPECT_TRUE(SamePixels(image, before)) << from << "->" << to;
        }
    // 24 bits made from a palette go back to the same palette exactly.
    CFaceImage image = MakeIndexed(7, 5, 8);
    const CFaceImage before(image);
    image.IncreaseBpp(24);
    // Handing DecreaseBpp the original 256-entry palette gives every colour an exact entry, so the
    // round trip is exact.
    ASSERT_TRUE(image.DecreaseBpp(8, false, before.GetPalette(), 256));
    EXPECT_TRUE(SamePixels(image, before));
    // Standard palettes: black and white stays exact at 1 bit.
    CFaceImage bw;
    bw.Create(4, 1, 24);
    bw.SetPixelColor(1, 0, RGB(255, 255, 255));
    bw.SetPixelColor(2, 0, RGB(250, 240, 255));
    ASSERT_TRUE(bw.DecreaseBpp(1, true));
    EXPECT_EQ(bw.GetBpp(), 1);
    EXPECT_EQ(bw.GetPixelColor(0, 0).rgbRed, 0);
    EXPECT_EQ(bw.GetPixelColor(1, 0).rgbRed, 255);
    // A 1-bit picture asked for 4 bits is refused, because that is not a decrease.
    EXPECT_FALSE(bw.DecreaseBpp(4, false));  // not a decrease
}

TEST(FaceImage, ErrorDiffusionKeepsTheMeanOfAFlatArea)
{
    CFaceImage image;
    image.Create(64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) image.SetPixelColor(x, y, RGB(128, 128, 128));
    CFaceImage plain(image);
    // The second argument turns error diffusion on, while the copy is reduced without it.
    ASSERT_TRUE(image.DecreaseBpp(1, true));
    ASSERT_TRUE(plain.DecreaseBpp(1, false));
    long whiteDithered = 0, whitePlain = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            whiteDithered += image.GetPixelIndex(x, y);
            whitePlain += plain.GetPixelIndex(x, y);
        }
    // Dithered mid grey 128 should come out about half white: 2048 white pixels, give or take 204.
    EXPECT_NEAR(whiteDithered, 64 * 64 / 2, 64 * 64 / 20);
    // Without diffusion a flat area maps every pixel to the same index, so it is all black or all
    // white.
    EXPECT_TRUE(whitePlain == 0 || whitePlain == 64 * 64);
}

TEST(FaceImage, HistogramCountsEachChannel)
{
    CFaceImage image;
    image.Create(4, 2, 24);
    image.SetPixelColor(0, 0, RGB(255, 0, 0));
    image.SetPixelColor(1, 0, RGB(255, 0, 0));
    long r[256], g[256], b[256], grey[256];
    // The return value is the largest count in any bin of the arrays passed: 8 here, and 6 (red's
    // zeros) when only red is passed. grey[76] is pure red at the luminance weights.
    EXPECT_EQ(image.Histogram(r, g, b, grey), 8);  // all eight blue values are 0
    EXPECT_EQ(r[255], 2);
    EXPECT_EQ(r[0], 6);
    EXPECT_EQ(g[0], 8);
    EXPECT_EQ(grey[76], 2);
    EXPECT_EQ(image.Histogram(r), 6);
}

TEST(FaceImage, LightShiftsAndStretches)
{
    CFaceImage image;
    image.Create(3, 1, 24);
    image.SetPixelColor(0, 0, RGB(0, 100, 250));
    image.SetPixelColor(1, 0, RGB(128, 128, 128));
    ASSERT_TRUE(image.Light(22));
    // Light(22) adds 22 to each channel, capped at 255, so 0, 100, 250 become 22, 122, 255,
    // written blue first.
    EXPECT_EQ(image.GetPixelColor(0, 0), (RGBQUAD{255, 122, 22, 0}));
    ASSERT_TRUE(image.Light(0, 100));  // contrast doubles the distance from 128
    // Pixel 1 is now 150 after the shift, and doubling its distance from 128 gives 128 + 2 × 22 =
    // 172.
    EXPECT_EQ(image.GetPixelColor(1, 0).rgbRed, 172);
}

TEST(FaceImage, ProgressAndCancel)
{
    CFaceImage image = MakeGradient(64, 64);
    ASSERT_TRUE(image.Resample(32, 32, 2));
    EXPECT_EQ(image.GetProgress(), 100);
    // With the escape flag set, the next Resample stops with "Operation cancelled". The flag stays
    // set afterwards.
    image.SetEscape(1);
    EXPECT_FALSE(image.Resample(16, 16, 2));
    EXPECT_STREQ(image.GetLastError(), "Operation cancelled");
    EXPECT_EQ(image.GetWidth(), 32);  // a cancelled operation leaves the picture as it was
    EXPECT_EQ(image.GetEscape(), 1);
}
