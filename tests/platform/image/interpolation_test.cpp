// The interpolation core and the operations that sample through it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/image/faceimage.h"
#include "tests/platform/image/kitcontract.h"

namespace {

// Method numbers that every test loops over; 7 is left out because the overflow test expects an
// all-zero colour for it.
constexpr int kMethods[] = {1, 2, 3, 4, 5, 6, 8};
// Only these methods must return a pixel unchanged when sampled at its own integer position; 3 is
// left out because the B-spline smooths even there, and 5 is not listed.
constexpr int kInterpolating[] = {1, 2, 4, 6, 8};  // pass through the pixels themselves
constexpr double kPi = 3.14159265358979323846;

// Reads only the red channel, so the hand-computed expectations below can work on a single
// channel.
int Red(const CFaceImage& i, int x, int y)
{
    return i.GetPixelColor(x, y, false).rgbRed;
}

// A 24-bit picture whose red channel is 10 x + 3 y + 5 (a plane) and blue a pattern.
CFaceImage Ramp(int w, int h)
{
    // A fresh 24-bit picture has no alpha; the fills below set all three colour channels of each
    // pixel.
    CFaceImage image;
    image.Create(w, h, 24);
    // RGBQUAD lists blue, green, red, reserved, so red gets the plane 10 x + 3 y + 5. The cast
    // keeps this exact only while 10 (w - 1) + 3 (h - 1) + 5 stays below 256: Ramp(12, 10) peaks
    // at 142.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixelColor(x, y,
                                RGBQUAD{static_cast<std::uint8_t>((x * 37 + y * 91) & 255), 77,
                                        static_cast<std::uint8_t>(10 * x + 3 * y + 5), 0});
    return image;
}

}  // namespace

TEST(ImageInterpolation, PixelCentresAndHandComputedSamples)
{
    // Has an alpha channel, so the comparisons also cover rgbReserved.
    const CFaceImage image = RandomPicture(9, 7, 24, true, false, 11);
    for (int m : kInterpolating)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                RGBQUAD expected = image.GetPixelColor(x, y, true);
                // With integer positions and these methods, no kernel weight falls off the pixel
                // itself, so overflow rule 5 never decides the result.
                ASSERT_EQ(image.GetPixelColorInterpolated(x, y, m, 5), expected) << m << " at " << x << "," << y;
            }
    // Bilinear between four pixels, computed by hand.
    const double fx = 0.25, fy = 0.5;
    // Weights for (3.25, 2.5) are 0.375, 0.125, 0.375 and 0.125, which sum to one.
    const double v = (1 - fx) * (1 - fy) * Red(image, 3, 2) + fx * (1 - fy) * Red(image, 4, 2) +
                     (1 - fx) * fy * Red(image, 3, 3) + fx * fy * Red(image, 4, 3);
    // lround turns, for example, 12.5 into 13, the rounding the sample is expected to use.
    EXPECT_EQ(image.GetPixelColorInterpolated(3.25, 2.5, 2, 5).rgbRed, static_cast<int>(std::lround(v)));
    // The cubic B-spline smooths even at a pixel centre: weights 1/6, 4/6, 1/6 per axis.
    double b = 0;
    // Applied around pixel (4, 3), so it reads columns 3 to 5 and rows 2 to 4; the centre pixel
    // carries 16/36 of the total.
    const double w[3] = {1.0 / 6, 4.0 / 6, 1.0 / 6};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) b += w[j] * w[i] * Red(image, 3 + i, 2 + j);
    // 0.51 allows exactly one rounding step either way.
    EXPECT_NEAR(image.GetPixelColorInterpolated(4, 3, 3, 5).rgbRed, b, 0.51);
    // Nearest rounds to the nearest centre.
    EXPECT_EQ(image.GetPixelColorInterpolated(3.49, 2.51, 1, 5), image.GetPixelColor(3, 3, true));
}

TEST(ImageInterpolation, FlatAreasAndPlanesSurviveEveryMethod)
{
    // Every pixel is set to the same colour, so any set of weights that sums to one must give that
    // colour back.
    CFaceImage flat;
    flat.Create(12, 10, 24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) flat.SetPixelColor(x, y, RGB(200, 90, 30));
    const CFaceImage ramp = Ramp(12, 10);
    // These ranges keep each sample point at least two pixels inside the 12 x 10 picture: x runs 2
    // to 8.99 and y runs 2 to 6.92.
    for (int m : kMethods)
        for (double x = 2; x < 9; x += 0.37)
            for (double y = 2; y < 7; y += 0.41) {
                // The weights of every method add up to one.
                ASSERT_EQ(flat.GetPixelColorInterpolated(x, y, m, 5), (RGBQUAD{30, 90, 200, 255})) << m;
                // Bilinear and Catmull-Rom reproduce a plane.
                if (m == 2 || m == 4) {
                    // Ramp(12, 10) never exceeds 142, so the plane is stored without wrapping and
                    // can be compared directly.
                    ASSERT_NEAR(ramp.GetPixelColorInterpolated(x, y, m, 5).rgbRed, 10 * x + 3 * y + 5, 0.51) << m;
                }
            }
}

TEST(ImageInterpolation, OverflowRulesOutsideThePicture)
{
    // One row of red values 10, 20, 30, 40; sampled left of it with nearest.
    CFaceImage row;
    // A single row, so only x moves outside the picture.
    row.Create(4, 1, 24);
    for (int x = 0; x < 4; ++x) row.SetPixelColor(x, 0, RGB(10 * (x + 1), 0, 0));
    // Blue 255 with alpha 9, so the alpha column shows whether the given colour or a pixel came
    // back.
    const RGBQUAD blue{255, 0, 0, 9};
    const struct {
        // Rule 2 returns the given colour. Rule 3 returns the edge pixel, made transparent. Rule 4
        // repeats the row: -1 maps to index 3, giving 40. Rule 5 clamps: -7 maps to 0 and 1e300 to
        // 3. Rule 6 mirrors with the edge pixel repeated: -1 maps to 0, -2 to 1, 4 to 3 and 5 to
        // 2.
        int overflow;
        double x;
        int red, alpha;
    } cases[] = {
        {2, -1, 0, 9},   {2, 4, 0, 9},    // the colour given, its alpha too
        {3, -1, 10, 0},  {3, 5, 40, 0},   // the edge's colour, transparent
        {4, -1, 40, 255}, {4, -2, 30, 255}, {4, 4, 10, 255}, {4, 1e9, 10, 255},  // 10^9 is a multiple of 4
        {5, -7, 10, 255}, {5, 1e300, 40, 255},
        {6, -1, 10, 255}, {6, -2, 20, 255}, {6, 4, 40, 255}, {6, 5, 30, 255},
    };
    for (const auto& c : cases) {
        // Method 1 (nearest) isolates the overflow rule from any blending.
        const RGBQUAD got = row.GetPixelColorInterpolated(c.x, 0, 1, c.overflow, &blue);
        EXPECT_EQ(got.rgbRed, c.red) << c.overflow << " at " << c.x;
        EXPECT_EQ(got.rgbReserved, c.alpha) << c.overflow << " at " << c.x;
    }
    // Without a colour the background is opaque white.
    EXPECT_EQ(row.GetPixelColorInterpolated(-3, 0, 2, 2), (RGBQUAD{255, 255, 255, 255}));
    // Undefined positions and unknown rules are harmless.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The results are not checked; the calls on NaN, infinite and huge positions need only return.
    for (int o : {2, 3, 4, 5, 6})
        for (double x : {nan, inf, -inf, 1e300, -1e300}) row.GetPixelColorInterpolated(x, x, 6, o);
    // The unknown method 7, overflow rule 1 and an empty picture each yield an all-zero RGBQUAD.
    EXPECT_EQ(row.GetPixelColorInterpolated(1, 0, 7, 5), RGBQUAD{});
    EXPECT_EQ(row.GetPixelColorInterpolated(1, 0, 2, 1), RGBQUAD{});
    EXPECT_EQ(CFaceImage().GetPixelColorInterpolated(0, 0), RGBQUAD{});
}

TEST(ImageRotate2, RightAnglesMatchTheExactTurns)
{
    // Widths 6 and 7 cover an even and an odd size, where a quarter turn's centre does and does
    // not fall on a pixel.
    for (int w : {6, 7}) {
        const CFaceImage source = RandomPicture(w, 5, 24, true, true, w);
        // With the flag off, the general sampling path must still land exactly on pixel centres
        // for right angles.
        for (bool optimise : {true, false}) {
            CFaceImage zero(source), right(source), half(source), left(source), exact;
            ASSERT_TRUE(zero.Rotate2(0, nullptr, 2, 2, nullptr, optimise));
            EXPECT_TRUE(Identical(zero, source)) << optimise;
            // A positive angle turns clockwise, matching RotateRight, even with method 1 and
            // overflow 2.
            ASSERT_TRUE(right.Rotate2(90, nullptr, 1, 2, nullptr, optimise));
            ASSERT_TRUE(CFaceImage(source).RotateRight(&exact));
            EXPECT_TRUE(Identical(right, exact)) << "90 degrees turn clockwise " << w << optimise;
            ASSERT_TRUE(half.Rotate2(-180, nullptr, 2, 2, nullptr, optimise));
            ASSERT_TRUE(CFaceImage(source).Rotate180(&exact));
            EXPECT_TRUE(Identical(half, exact)) << "180 " << w << optimise;
            // 630 = 360 + 270, so the angle is taken modulo a full turn and matches RotateLeft.
            ASSERT_TRUE(left.Rotate2(630, nullptr, 4, 2, nullptr, optimise));
            ASSERT_TRUE(CFaceImage(source).RotateLeft(&exact));
            EXPECT_TRUE(Identical(left, exact)) << "630 = 270 " << w << optimise;
        }
    }
}

TEST(ImageRotate2, SizeCornersAndTransparency)
{
    // 12.345 degrees bilinear, corners filled with the bottom-left pixel's red.
    CFaceImage image = Ramp(300, 200);
    // Row 0 is the bottom row, so this marks the bottom-left pixel.
    image.SetPixelColor(0, 0, RGB(255, 0, 0));
    const RGBQUAD red = image.GetPixelColor(0, 0, true);
    // 12.345 degrees, held as a float as Rotate2 receives it.
    const float angle = 12345 * 0.001f;
    ASSERT_TRUE(image.Rotate2(angle, nullptr, 2, 2, &red, true, false));
    const double a = angle * kPi / 180;
    // The bounding box of the turned picture: 300 cos a + 200 sin a is about 335.8, so the width
    // is 336 and the height is 260. The 1e-6 keeps a result that lands exactly on an integer from
    // rounding up.
    EXPECT_EQ(image.GetWidth(), static_cast<int>(std::ceil(300 * std::cos(a) + 200 * std::sin(a) - 1e-6)));
    EXPECT_EQ(image.GetHeight(), static_cast<int>(std::ceil(300 * std::sin(a) + 200 * std::cos(a) - 1e-6)));
    // These three corners lie outside the turned picture and take the given colour's red with
    // reserved 0.
    for (auto [x, y] : {std::pair{0, 0}, {image.GetWidth() - 1, 0}, {0, image.GetHeight() - 1}})
        EXPECT_EQ(image.GetPixelColor(x, y, false), (RGBQUAD{0, 0, 255, 0})) << x << "," << y;
    // A given fill colour does not create an alpha channel.
    EXPECT_FALSE(image.AlphaIsValid());

    // Transparent overflow keeps the size with keepOriginalSize and makes alpha.
    CFaceImage clear = Ramp(60, 40);
    // Rule 3 makes everything outside the source transparent. With the last flag set, the width
    // stays 60 and an alpha channel is created: the corner is 0 and the centre pixel is opaque.
    ASSERT_TRUE(clear.Rotate2(30, nullptr, 6, 3, nullptr, true, true));
    EXPECT_EQ(clear.GetWidth(), 60);
    ASSERT_TRUE(clear.AlphaIsValid());
    EXPECT_EQ(clear.AlphaGet(0, 0), 0);
    EXPECT_EQ(clear.AlphaGet(30, 20), 255);
}

TEST(ImageRotate2, DepthRuleAndSelection)
{
    const struct {
        int bpp;
        bool grey;
        int method, expected;
    } cases[] = {{4, false, 1, 4}, {1, false, 1, 1}, {4, false, 2, 24}, {8, true, 2, 8}, {1, true, 6, 8}};
    for (const auto& c : cases) {
        CFaceImage image = RandomPicture(20, 14, c.bpp, false, true, 3);
        if (c.grey) image.SetGrayPalette();
        ASSERT_TRUE(image.Rotate2(33, nullptr, c.method, 2));
        EXPECT_EQ(image.GetBpp(), c.expected) << c.bpp << " " << c.method;
        // RandomPicture was asked for a selection, and it must survive the change of depth.
        EXPECT_TRUE(image.SelectionIsValid());
    }
    // The selection moves with the pixels: a turn by 90 without the exact path.
    const CFaceImage source = RandomPicture(9, 6, 8, false, true, 5);
    CFaceImage turned(source), exact;
    // Identical also compares the selection, so the selection must turn exactly as RotateRight
    // turns it.
    ASSERT_TRUE(turned.Rotate2(90, nullptr, 1, 2, nullptr, false));
    ASSERT_TRUE(CFaceImage(source).RotateRight(&exact));
    EXPECT_TRUE(Identical(turned, exact));
}

TEST(ImageResample2, EnlargingSamplesThroughTheCore)
{
    const CFaceImage source = RandomPicture(30, 20, 24, true, false, 4);
    for (int m : kMethods)
        for (int overflow : {2, 5, 6}) {
            CFaceImage big;
            ASSERT_TRUE(CFaceImage(source).Resample2(60, 50, m, overflow, &big));
            ASSERT_EQ(big.GetWidth(), 60);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 60; ++x) {
                    // One axis at a time rounds a little differently from the 2-D sample.
                    const RGBQUAD e = source.GetPixelColorInterpolated((x + 0.5) * 0.5 - 0.5, (y + 0.5) * 0.4 - 0.5, m,
                                                                       overflow);
                    const RGBQUAD g = big.GetPixelColor(x, y, true);
                    ASSERT_NEAR(g.rgbRed, e.rgbRed, 1) << m << "/" << overflow << " at " << x << "," << y;
                    ASSERT_NEAR(g.rgbBlue, e.rgbBlue, 1);
                    ASSERT_NEAR(g.rgbReserved, e.rgbReserved, 1);
                }
        }
    // The preset of the resample command doubles a 300 x 200 picture.
    CFaceImage preset = Ramp(300, 200);
    // The sixth argument false leaves averaging on; enlarging does not use it.
    ASSERT_TRUE(preset.Resample2(600, 400, 2, 5, nullptr, false));
    EXPECT_EQ(preset.GetWidth(), 600);
    EXPECT_EQ(preset.GetHeight(), 400);
}

TEST(ImageResample2, ShrinkingAveragesUnlessDisabled)
{
    const CFaceImage source = RandomPicture(16, 12, 24, false, false, 6);
    CFaceImage half;
    // Halving each axis: every target pixel must equal the mean of its 2 x 2 source block.
    ASSERT_TRUE(CFaceImage(source).Resample2(8, 6, 4, 5, &half));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const double mean = (Red(source, 2 * x, 2 * y) + Red(source, 2 * x + 1, 2 * y) +
                                 Red(source, 2 * x, 2 * y + 1) + Red(source, 2 * x + 1, 2 * y + 1)) / 4.0;
            ASSERT_NEAR(Red(half, x, y), mean, 0.51) << x << "," << y;
        }
    // A third: 16 -> 5 covers fractions of pixels.
    CFaceImage third;
    ASSERT_TRUE(CFaceImage(source).Resample2(5, 12, 2, 5, &third));
    const double s = 16.0 / 5;
    double sum = 0;
    // The scale is 16/5 = 3.2, so target column 1 covers source columns 3.2 to 6.4. Their coverage
    // is 0.8, 1, 1 and 0.4, summing to s.
    for (int p = 3; p < 7; ++p) sum += Red(source, p, 4) * (std::min(p + 1.0, 2 * s) - std::max<double>(p, s));
    EXPECT_NEAR(Red(third, 1, 4), sum / s, 0.51);
    // Disabled: the kernel at the centre of each target pixel.
    CFaceImage sampled;
    // Averaging disabled: target (x, y) is sampled at (x + 0.5) * 2 - 0.5 = 2x + 0.5 in the
    // source.
    ASSERT_TRUE(CFaceImage(source).Resample2(8, 6, 2, 5, &sampled, true));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_NEAR(Red(sampled, x, y), source.GetPixelColorInterpolated(2 * x + 0.5, 2 * y + 0.5, 2, 5).rgbRed, 1);
    // Nearest keeps a palette picture's depth.
    CFaceImage indexed = RandomPicture(16, 12, 4, false, false, 2);
    // One axis shrinks and the other grows, yet nearest keeps the 4-bit palette.
    ASSERT_TRUE(indexed.Resample2(7, 30, 1, 5));
    EXPECT_EQ(indexed.GetBpp(), 4);
}

TEST(ImageSkew, RowsSlideByTheirDistanceFromThePivot)
{
    const CFaceImage source = Ramp(20, 10);
    CFaceImage same(source);
    // Zero slopes leave the picture unchanged whatever the pivot.
    ASSERT_TRUE(same.Skew(0, 0, 3, 3, true));
    EXPECT_TRUE(Identical(same, source));
    CFaceImage image(source);
    // The expected values show row y shifting right by y - 2: row 5 starts with source column 0,
    // and row 0 moves left by 2. Uncovered pixels come back white with alpha 0.
    ASSERT_TRUE(image.Skew(1, 0, 0, 2, false));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const int sx = x - (y - 2);
            const RGBQUAD expected = sx >= 0 && sx < 20 ? source.GetPixelColor(sx, y, false) : RGBQUAD{255, 255, 255, 0};
            ASSERT_EQ(image.GetPixelColor(x, y, false), expected) << x << "," << y;
        }
}

TEST(ImageCropRotated, UprightRectanglesAreCropsWhicheverWayTheyWereDrawn)
{
    const CFaceImage source = RandomPicture(40, 30, 24, true, false, 8);
    CFaceImage crop;
    ASSERT_TRUE(CFaceImage(source).Crop(5, 7, 5 + 12, 7 + 9, &crop));
    // Removes any selection, so the comparison with the rotated crops does not depend on one.
    crop.SelectionDelete();
    // Drawn left to right: width edge along the top (angle 0).
    CFaceImage a;
    // Arguments are the corner, the width, the height and the angle of the width edge.
    ASSERT_TRUE(CFaceImage(source).CropRotatedRectangle(5, 7, 12, 9, 0, &a));
    EXPECT_TRUE(Identical(a, crop));
    // Drawn right to left: the topmost-left corner's next corner lies below,
    // so the width edge runs down (a quarter turn) and the result turns upright.
    CFaceImage b;
    // atan2(9, 0) is a quarter turn, so the width edge of length 9 runs down, and the result comes
    // out 12 x 9 and upright.
    ASSERT_TRUE(CFaceImage(source).CropRotatedRectangle(5, 7, 9, 12, static_cast<float>(std::atan2(9.0, 0.0)), &b));
    EXPECT_EQ(b.GetWidth(), 12);
    EXPECT_EQ(b.GetHeight(), 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(b.GetPixelColor(x, y), crop.GetPixelColor(x, y)) << x << "," << y;
}

TEST(ImageCropRotated, TurnedRectangleSamplesAlongItsEdges)
{
    const CFaceImage source = Ramp(25, 20);  // red is a plane: 10 x + 3 y + 5
    const float angle = 0.3f;
    CFaceImage cut;
    ASSERT_TRUE(CFaceImage(source).CropRotatedRectangle(5, 3, 12, 6, angle, &cut));
    ASSERT_EQ(cut.GetWidth(), 12);
    ASSERT_EQ(cut.GetHeight(), 6);
    const double c = std::cos(angle), s = std::sin(angle);
    for (int v = 0; v < 6; ++v)
        for (int u = 0; u < 12; ++u) {
            // The rectangle is measured in screen coordinates, with y growing downwards from
            // corner (5, 3).
            const double tx = 5 + u * c - v * s, ty = 3 + u * s + v * c;  // screen coordinates
            // The picture's rows count from the bottom, so cut row 5 - v and source row 19 - ty.
            // The largest tx is about 15.5, so the plane stays below 256.
            EXPECT_NEAR(cut.GetPixelColor(u, 5 - v).rgbRed, 10 * tx + 3 * (19 - ty) + 5, 0.51) << u << "," << v;
        }
}

TEST(ImageCircleTransform, CentreAndOutsideStayAndEachTypeMoves)
{
    const CFaceImage source = RandomPicture(41, 31, 24, false, false, 9);
    for (int type : {0, 1, 2, 3, 4}) {
        CFaceImage image(source);
        // Type 4 uses strength 1; the others use 100.
        ASSERT_TRUE(image.CircleTransform(type, 0, type == 4 ? 1.0 : 100.0)) << type;
        EXPECT_FALSE(Identical(image, source)) << type;
        if (type <= 2) {
            // Pixel (20, 15) is the centre of the 41 x 31 picture, and corner (0, 0) lies outside
            // the circle.
            EXPECT_EQ(image.GetPixelColor(20, 15), source.GetPixelColor(20, 15)) << type;
            EXPECT_EQ(image.GetPixelColor(0, 0), source.GetPixelColor(0, 0)) << "outside the circle " << type;
        }
    }
    CFaceImage still(source);
    ASSERT_TRUE(still.CircleTransform(2, 0, 0));
    EXPECT_TRUE(Identical(still, source)) << "a twirl of strength 0";
    // Bathroom at strength 1: strips of 16, pixel x shows x + x mod 16 - 8.
    CFaceImage glass = Ramp(64, 3);
    const CFaceImage before(glass);
    ASSERT_TRUE(glass.CircleTransform(4, 0, 1.0));
    for (int x = 0; x < 64; ++x) {
        // Clamped to the picture: x = 5 shows 2, x = 0 shows 0 instead of -8, and x = 63 shows 63
        // instead of 70.
        const int sx = std::clamp(x + x % 16 - 8, 0, 63);
        EXPECT_EQ(glass.GetPixelColor(x, 1), before.GetPixelColor(sx, 1)) << x;
    }
}

TEST(ImageInterpolation, SamplingResultsDoNotDependOnTheThreadCount)
{
    // Large enough that several threads share the rows; it has alpha and a selection, so those are
    // compared too.
    const CFaceImage source = RandomPicture(640, 320, 24, true, true, 10);
    ExpectSameOnAnyThreadCount(source, {
        [](CFaceImage& i) { return i.Rotate2(12.345, nullptr, 6, 3); },
        [](CFaceImage& i) { return i.Resample2(1000, 700, 4, 5); },
        [](CFaceImage& i) { return i.Resample2(300, 100, 3, 5); },
        [](CFaceImage& i) { return i.CircleTransform(2, 0, 100); },
    });
}
