// Colour-space conversions, the splits and Combine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/image/faceimage.h"
#include "tests/platform/image/testpictures.h"

namespace {

// Takes red, green, blue in that order, but RGBQUAD stores blue first, so every brace-initialised
// RGBQUAD in this file reads blue, green, red, reserved.
RGBQUAD Rgb(int r, int g, int b)
{
    return RGBQUAD{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r), 0};
}

// One colour space for the round-trip test: a forward conversion, its inverse, and the largest
// per-channel error allowed after going there and back.
struct SpaceCase {
    const char* name;
    RGBQUAD (*to)(RGBQUAD);
    RGBQUAD (*from)(RGBQUAD);
    int tolerance;  // the largest round-trip error measured over the RGB cube, asserted
};

}  // namespace

// Each conversion returns its three components in the red, green and blue bytes of an RGBQUAD, in
// the order the case comments name them (H in red, S in green, L in blue).
TEST(ImageColourSpace, KnownColoursInEachSpace)
{
    struct Case {
        RGBQUAD (*to)(RGBQUAD);
        RGBQUAD in, out;
    };
    const Case cases[] = {
        // HSL: hue in 256ths of a turn, saturation, lightness.
        {CFaceImage::RGBtoHSL, Rgb(255, 0, 0), Rgb(0, 255, 128)},
        {CFaceImage::RGBtoHSL, Rgb(0, 255, 0), Rgb(85, 255, 128)},
        {CFaceImage::RGBtoHSL, Rgb(0, 0, 255), Rgb(171, 255, 128)},
        {CFaceImage::RGBtoHSL, Rgb(128, 128, 128), Rgb(0, 0, 128)},
        {CFaceImage::RGBtoHSL, Rgb(255, 255, 255), Rgb(0, 0, 255)},
        // YUV is full-range BT.601 YCbCr.
        {CFaceImage::RGBtoYUV, Rgb(255, 255, 255), Rgb(255, 128, 128)},
        {CFaceImage::RGBtoYUV, Rgb(255, 0, 0), Rgb(76, 85, 255)},
        {CFaceImage::RGBtoYUV, Rgb(0, 0, 255), Rgb(29, 255, 107)},
        // YIQ: I and Q reach 1 and 255 at their extremes.
        {CFaceImage::RGBtoYIQ, Rgb(255, 255, 255), Rgb(255, 128, 128)},
        {CFaceImage::RGBtoYIQ, Rgb(255, 0, 0), Rgb(76, 255, 179)},
        {CFaceImage::RGBtoYIQ, Rgb(0, 255, 255), Rgb(179, 1, 77)},
        // XYZ: white is 255 in every component; pure sRGB red has X = 0.4125 / 0.9505 of
        // white's, Y = 0.2127 and Z = 0.0193 / 1.0888, each through the sRGB curve.
        {CFaceImage::RGBtoXYZ, Rgb(255, 255, 255), Rgb(255, 255, 255)},
        {CFaceImage::RGBtoXYZ, Rgb(255, 0, 0), Rgb(176, 127, 36)},
        {CFaceImage::RGBtoXYZ, Rgb(0, 0, 0), Rgb(0, 0, 0)},
    };
    // Only the three colour bytes are compared, so whatever a conversion leaves in rgbReserved
    // does not matter here. CMYK, which uses that byte, is checked after the loop.
    for (const Case& c : cases) {
        const RGBQUAD got = c.to(c.in);
        EXPECT_EQ(got.rgbRed, c.out.rgbRed) << int(c.in.rgbRed) << "," << int(c.in.rgbGreen) << "," << int(c.in.rgbBlue);
        EXPECT_EQ(got.rgbGreen, c.out.rgbGreen) << int(c.in.rgbRed) << "," << int(c.in.rgbGreen) << "," << int(c.in.rgbBlue);
        EXPECT_EQ(got.rgbBlue, c.out.rgbBlue) << int(c.in.rgbRed) << "," << int(c.in.rgbGreen) << "," << int(c.in.rgbBlue);
    }
    // CMYK needs four bytes, so K goes in rgbReserved. In brace order {255, 127, 0, 0} is blue
    // 255, green 127, red 0, reserved 0, which is C in red and Y in blue.
    const RGBQUAD cmyk = CFaceImage::RGBtoCMYK(Rgb(255, 128, 0));
    EXPECT_EQ(cmyk, (RGBQUAD{255, 127, 0, 0}));  // C 0, M 127, Y 255, K 0
    // Black gives K 255 with C, M and Y all 0.
    EXPECT_EQ(CFaceImage::RGBtoCMYK(Rgb(0, 0, 0)), (RGBQUAD{0, 0, 0, 255}));
    // 155 is 255 minus the largest component, 100.
    EXPECT_EQ(CFaceImage::RGBtoCMYK(Rgb(100, 50, 50)).rgbReserved, 155);
}

TEST(ImageColourSpace, RoundTripsStayWithinTheMeasuredError)
{
    // 8-bit XYZ loses most on saturated colours: turning it back to RGB
    // multiplies the rounding by up to 3.2 before the steep low end of the curve.
    const SpaceCase cases[] = {
        {"HSL", CFaceImage::RGBtoHSL, CFaceImage::HSLtoRGB, 4},
        {"YUV", CFaceImage::RGBtoYUV, CFaceImage::YUVtoRGB, 2},
        {"YIQ", CFaceImage::RGBtoYIQ, CFaceImage::YIQtoRGB, 2},
        {"XYZ", CFaceImage::RGBtoXYZ, CFaceImage::XYZtoRGB, 33},
    };
    for (const SpaceCase& c : cases) {
        int worst = 0;
        // A step of 3 visits 86 values per channel (0 through 255 included), about 636,000 colours
        // instead of the full 16.7 million.
        for (int r = 0; r < 256; r += 3)
            for (int g = 0; g < 256; g += 3)
                for (int b = 0; b < 256; b += 3) {
                    const RGBQUAD in = Rgb(r, g, b);
                    const RGBQUAD back = c.from(c.to(in));
                    // worst holds the largest absolute error on any channel of any sampled colour,
                    // and it is reset for each space.
                    worst = std::max({worst, std::abs(back.rgbRed - r), std::abs(back.rgbGreen - g),
                                      std::abs(back.rgbBlue - b)});
                }
        EXPECT_LE(worst, c.tolerance) << c.name;
        // Greys come back exactly.
        for (int v = 0; v < 256; v += 15) EXPECT_EQ(c.from(c.to(Rgb(v, v, v))), Rgb(v, v, v)) << c.name << " " << v;
    }
}

TEST(ImageColourSpace, SplitRgbThenCombineIsByteIdentical)
{
    // Splitting a 24-bit picture and combining it again must reproduce it byte for byte.
    CFaceImage source = MakeGradient(37, 23);
    CFaceImage r, g, b;
    ASSERT_TRUE(source.SplitRGB(&r, &g, &b));
    // Each component comes out as an 8-bit greyscale picture whose pixel index is that channel's
    // byte.
    for (CFaceImage* p : {&r, &g, &b}) {
        EXPECT_EQ(p->GetBpp(), 8);
        EXPECT_TRUE(p->IsGrayScale());
    }
    EXPECT_EQ(r.GetPixelIndex(5, 3), source.GetPixelColor(5, 3).rgbRed);
    EXPECT_EQ(b.GetPixelIndex(5, 3), source.GetPixelColor(5, 3).rgbBlue);
    CFaceImage combined;
    // The last argument selects the colour space: 0 takes the pictures as red, green and blue. A
    // null alpha picture gives a plain 24-bit result.
    ASSERT_TRUE(combined.Combine(&r, &g, &b, nullptr, 0));
    EXPECT_EQ(combined.GetBpp(), 24);
    std::string where;
    EXPECT_TRUE(SamePixels(combined, source, &where)) << where;

    // An alpha picture becomes the alpha channel.
    CFaceImage withAlpha;
    // The green picture is reused as alpha, so the alpha at any pixel must equal the source's
    // green there.
    ASSERT_TRUE(withAlpha.Combine(&r, &g, &b, &g, 0));
    ASSERT_TRUE(withAlpha.AlphaIsValid());
    EXPECT_EQ(withAlpha.AlphaGet(4, 7), source.GetPixelColor(4, 7).rgbGreen);
}

// A 1-, 4- or 8-bit palette picture must split into the same components as the same picture
// widened to 24 bits, for every split.
TEST(ImageColourSpace, SplitsOfPalettePicturesMatchTheirColours)
{
    using Split = bool (CFaceImage::*)(CFaceImage*, CFaceImage*, CFaceImage*);
    const Split splits[] = {&CFaceImage::SplitRGB, &CFaceImage::SplitHSL, &CFaceImage::SplitYUV,
                            &CFaceImage::SplitYIQ, &CFaceImage::SplitXYZ};
    for (int bpp : {1, 4, 8}) {
        CFaceImage indexed = MakeIndexed(19, 6, bpp);
        // The 24-bit copy made by IncreaseBpp is the reference, since widening keeps each colour.
        CFaceImage rgb(indexed);
        ASSERT_TRUE(rgb.IncreaseBpp(24));
        for (Split split : splits) {
            CFaceImage a[3], b[3];
            ASSERT_TRUE((indexed.*split)(&a[0], &a[1], &a[2]));
            ASSERT_TRUE((rgb.*split)(&b[0], &b[1], &b[2]));
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(SamePixels(a[k], b[k])) << bpp << " bits, component " << k;
        }
        CFaceImage c[4], d[4];
        // CMYK has four outputs, so it cannot share the three-output Split type and is checked on
        // its own.
        ASSERT_TRUE(indexed.SplitCMYK(&c[0], &c[1], &c[2], &c[3]));
        ASSERT_TRUE(rgb.SplitCMYK(&d[0], &d[1], &d[2], &d[3]));
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(SamePixels(c[k], d[k])) << bpp << " bits, CMYK " << k;
    }
}

TEST(ImageColourSpace, SplitComponentsEqualThePixelConversions)
{
    CFaceImage source = MakeSmooth(16, 9);
    CFaceImage h, s, l, y, u, v;
    // A null output is skipped. s is never passed, so it stays an empty, invalid picture.
    ASSERT_TRUE(source.SplitHSL(&h, nullptr, &l));  // an output may be left out
    ASSERT_TRUE(source.SplitYUV(nullptr, &u, nullptr));
    EXPECT_FALSE(s.IsValid());
    CFaceImage c, k;
    ASSERT_TRUE(source.SplitCMYK(&c, nullptr, nullptr, &k));
    for (int yy = 0; yy < 9; ++yy)
        for (int x = 0; x < 16; ++x) {
            const RGBQUAD p = source.GetPixelColor(x, yy);
            // Each component picture holds the byte its conversion puts there: H red, L blue, U
            // green, C red, K reserved.
            EXPECT_EQ(h.GetPixelIndex(x, yy), CFaceImage::RGBtoHSL(p).rgbRed);
            EXPECT_EQ(l.GetPixelIndex(x, yy), CFaceImage::RGBtoHSL(p).rgbBlue);
            EXPECT_EQ(u.GetPixelIndex(x, yy), CFaceImage::RGBtoYUV(p).rgbGreen);
            EXPECT_EQ(c.GetPixelIndex(x, yy), CFaceImage::RGBtoCMYK(p).rgbRed);
            EXPECT_EQ(k.GetPixelIndex(x, yy), CFaceImage::RGBtoCMYK(p).rgbReserved);
        }
}

TEST(ImageColourSpace, CombineInEachSpaceInvertsItsSplit)
{
    using Split = bool (CFaceImage::*)(CFaceImage*, CFaceImage*, CFaceImage*);
    // space uses the codes Combine takes: 1 HSL, 2 YUV, 3 YIQ, 4 XYZ.
    const struct {
        Split split;
        long space;
        // XYZ gets the lower PSNR floor because its 8-bit round trip loses most, up to 33 levels
        // in the test above.
        double minPsnr;
    } cases[] = {{&CFaceImage::SplitHSL, 1, 45}, {&CFaceImage::SplitYUV, 2, 45}, {&CFaceImage::SplitYIQ, 3, 45},
                 {&CFaceImage::SplitXYZ, 4, 40}};
    CFaceImage source = MakeSmooth(40, 30);
    for (const auto& c : cases) {
        CFaceImage a, b, d;
        ASSERT_TRUE((source.*c.split)(&a, &b, &d));
        CFaceImage back;
        ASSERT_TRUE(back.Combine(&a, &b, &d, nullptr, c.space));
        EXPECT_GT(Psnr(back, source), c.minPsnr) << "space " << c.space;
    }
}

TEST(ImageColourSpace, CombineRefusesMissingOrMismatchedPictures)
{
    CFaceImage a = MakeGradient(8, 8), b = MakeGradient(8, 8), small = MakeGradient(4, 8), empty;
    CFaceImage target = MakeGradient(3, 3);
    const CFaceImage before(target);
    struct Case {
        const CFaceImage *c1, *c2, *c3, *alpha;
        long space;
    };
    // Refused in turn: a missing third picture, an empty one, one of another size, an alpha of
    // another size, and the out-of-range spaces 5 and -1.
    const Case cases[] = {{&a, &b, nullptr, nullptr, 0}, {&a, &b, &empty, nullptr, 0}, {&a, &b, &small, nullptr, 0},
                          {&a, &b, &b, &small, 0},       {&a, &b, &b, nullptr, 5},      {&a, &b, &b, nullptr, -1}};
    for (const Case& c : cases) {
        // The error text is cleared first, so the non-empty check proves this call set its own
        // message.
        target.SetLastError("");
        EXPECT_FALSE(target.Combine(c.c1, c.c2, c.c3, c.alpha, c.space));
        EXPECT_STRNE(target.GetLastError(), "");
        // A refused Combine must leave the 3 x 3 target untouched.
        EXPECT_TRUE(SamePixels(target, before));
        EXPECT_EQ(target.GetWidth(), 3);
    }
}
