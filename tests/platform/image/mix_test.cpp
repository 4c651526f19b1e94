// Mix: the ten operations, offsets and the alpha channel.
#include <gtest/gtest.h>

#include <climits>

#include "platform/image/faceimage.h"
#include "tests/platform/image/testpictures.h"

namespace {

CFaceImage Flat(int w, int h, RGBQUAD c)
{
    CFaceImage image;
    image.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetPixelColor(x, y, c);
    return image;
}

}  // namespace

TEST(ImageMix, SrcCopyAtTheOriginGivesTheSource)
{
    const CFaceImage source = MakeGradient(23, 17);
    CFaceImage target = MakeSmooth(23, 17);
    ASSERT_TRUE(target.Mix(source, CFaceImage::OpSrcCopy, 0, 0));
    std::string where;
    EXPECT_TRUE(SamePixels(target, source, &where)) << where;
    // A palette destination becomes 24 bits; a palette source is read by its colours.
    CFaceImage indexed = MakeIndexed(23, 17, 4);
    CFaceImage fromIndexed = MakeSmooth(23, 17);
    ASSERT_TRUE(fromIndexed.Mix(indexed, CFaceImage::OpSrcCopy, 0, 0));
    EXPECT_TRUE(SamePixels(fromIndexed, indexed));
    CFaceImage intoIndexed = MakeIndexed(23, 17, 8);
    ASSERT_TRUE(intoIndexed.Mix(source, CFaceImage::OpDstCopy, 0, 0));
    EXPECT_EQ(intoIndexed.GetBpp(), 24);
    EXPECT_TRUE(SamePixels(intoIndexed, MakeIndexed(23, 17, 8)));
}

TEST(ImageMix, EachOperationFollowsItsFormula)
{
    const RGBQUAD d{50, 100, 200, 0};  // blue, green, red
    const RGBQUAD s{30, 150, 100, 0};
    struct Case {
        long op;
        RGBQUAD out;
    };
    const Case cases[] = {
        {CFaceImage::OpAdd, {80, 250, 255, 0}},
        {CFaceImage::OpAnd, {50 & 30, 100 & 150, 200 & 100, 0}},
        {CFaceImage::OpXor, {50 ^ 30, 100 ^ 150, 200 ^ 100, 0}},
        {CFaceImage::OpOr, {50 | 30, 100 | 150, 200 | 100, 0}},
        {CFaceImage::OpMask, d},  // the source is not black
        {CFaceImage::OpSrcCopy, s},
        {CFaceImage::OpDstCopy, d},
        {CFaceImage::OpSub, {20, 0, 100, 0}},
        {CFaceImage::OpSrcBlend, s},  // an opaque source covers
        // 255 - (255 - d)(255 - s) / 255, rounded
        {CFaceImage::OpScreen, {74, 191, 222, 0}},
    };
    for (const Case& c : cases) {
        CFaceImage target = Flat(3, 2, d);
        ASSERT_TRUE(target.Mix(Flat(3, 2, s), c.op, 0, 0)) << c.op;
        EXPECT_EQ(target.GetPixelColor(1, 1), c.out) << "op " << c.op;
    }
    // Mask with a black source blacks the destination out.
    CFaceImage masked = Flat(2, 2, d);
    ASSERT_TRUE(masked.Mix(Flat(2, 2, RGBQUAD{}), CFaceImage::OpMask, 0, 0));
    EXPECT_EQ(masked.GetPixelColor(0, 0), RGBQUAD{});
    // SrcBlend weighs by the source's alpha: a = 51 gives (s * 51 + d * 204) / 255.
    CFaceImage source = Flat(2, 2, s);
    source.AlphaSet(51);
    CFaceImage blended = Flat(2, 2, d);
    ASSERT_TRUE(blended.Mix(source, CFaceImage::OpSrcBlend, 0, 0));
    EXPECT_EQ(blended.GetPixelColor(0, 0), (RGBQUAD{46, 110, 180, 0}));
    EXPECT_FALSE(blended.AlphaIsValid());  // alpha untouched without mixAlpha
}

TEST(ImageMix, OffsetsAreClippedToTheOverlap)
{
    const CFaceImage source = MakeGradient(3, 2);
    CFaceImage target = Flat(5, 5, RGBQUAD{9, 9, 9, 0});
    ASSERT_TRUE(target.Mix(source, CFaceImage::OpSrcCopy, -1, 4));
    // Only source columns 1..2 of row 0 land, at target (0..1, 4).
    EXPECT_EQ(target.GetPixelColor(0, 4), source.GetPixelColor(1, 0));
    EXPECT_EQ(target.GetPixelColor(1, 4), source.GetPixelColor(2, 0));
    EXPECT_EQ(target.GetPixelColor(2, 4), (RGBQUAD{9, 9, 9, 0}));
    EXPECT_EQ(target.GetPixelColor(0, 3), (RGBQUAD{9, 9, 9, 0}));
    // Far away offsets change nothing and overflow nothing.
    for (long off : {LONG_MAX, LONG_MIN, 5L, -3L}) {
        CFaceImage far = Flat(5, 5, RGBQUAD{9, 9, 9, 0});
        ASSERT_TRUE(far.Mix(source, CFaceImage::OpAdd, off, 0)) << off;
        ASSERT_TRUE(far.Mix(source, CFaceImage::OpAdd, 0, off)) << off;
        EXPECT_TRUE(SamePixels(far, Flat(5, 5, RGBQUAD{9, 9, 9, 0}))) << off;
    }
    CFaceImage target2 = Flat(5, 5, RGBQUAD{});
    EXPECT_FALSE(target2.Mix(source, 10, 0, 0));
    EXPECT_FALSE(target2.Mix(source, -1, 0, 0));
    EXPECT_FALSE(target2.Mix(CFaceImage(), CFaceImage::OpAdd, 0, 0));
    EXPECT_STRNE(target2.GetLastError(), "");
}

TEST(ImageMix, MixAlphaCombinesTheAlphaChannels)
{
    CFaceImage source = Flat(2, 2, RGBQUAD{0, 0, 255, 0});
    source.AlphaSet(102);
    CFaceImage target = Flat(2, 2, RGBQUAD{255, 0, 0, 0});
    target.AlphaSet(51);
    ASSERT_TRUE(target.Mix(source, CFaceImage::OpSrcBlend, 0, 0, true));
    // a + d * (255 - a) / 255 = 102 + 51 * 153 / 255 = 132.6
    EXPECT_EQ(target.AlphaGet(1, 1), 133);
    // Without an alpha channel the target gets an opaque one first; Add saturates it.
    CFaceImage opaque = Flat(2, 2, RGBQUAD{});
    ASSERT_TRUE(opaque.Mix(source, CFaceImage::OpAdd, 0, 0, true));
    ASSERT_TRUE(opaque.AlphaIsValid());
    EXPECT_EQ(opaque.AlphaGet(0, 0), 255);
    CFaceImage sub = Flat(2, 2, RGBQUAD{});
    ASSERT_TRUE(sub.Mix(source, CFaceImage::OpSub, 0, 0, true));
    EXPECT_EQ(sub.AlphaGet(0, 0), 255 - 102);
}
