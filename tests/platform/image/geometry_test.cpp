// Crop, selection and resample: the coordinate conventions and the filters.
#include <gtest/gtest.h>

#include "platform/image/faceimage.h"
#include "tests/platform/image/testpictures.h"

TEST(ImageGeometry, CropRectangleCountsRowsFromTheTop)
{
    const CFaceImage source = MakeGradient(20, 10);
    CFaceImage part;
    CFaceImage original(source);
    ASSERT_TRUE(original.Crop(CRect(3, 2, 8, 6), &part));
    EXPECT_EQ(part.GetWidth(), 5);
    EXPECT_EQ(part.GetHeight(), 4);
    EXPECT_EQ(original.GetWidth(), 20);  // a destination leaves the source alone
    // Top-left of the part is source column 3, row 2 from the top = kit row 7.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(part.GetPixelColor(x, 3 - y), source.GetPixelColor(3 + x, 7 - y)) << x << "," << y;

    // In place, and clipped to the picture.
    CFaceImage inPlace(source);
    ASSERT_TRUE(inPlace.Crop(15, 8, 40, 40));
    EXPECT_EQ(inPlace.GetWidth(), 5);
    EXPECT_EQ(inPlace.GetHeight(), 2);
    EXPECT_EQ(inPlace.GetPixelColor(0, 1), source.GetPixelColor(15, 1));

    CFaceImage outside(source);
    EXPECT_FALSE(outside.Crop(CRect(30, 0, 40, 5)));
    EXPECT_STRNE(outside.GetLastError(), "");
    EXPECT_EQ(outside.GetWidth(), 20);
}

TEST(ImageGeometry, CropKeepsPackedPixelsAlphaAndSelection)
{
    CFaceImage image = MakeIndexed(13, 7, 1);
    image.AlphaCreate();
    image.AlphaSet(5, 1, 9);
    image.SelectionAddRect(CRect(4, 2, 7, 0));
    CFaceImage part;
    ASSERT_TRUE(image.Crop(CRect(5, 3, 12, 6), &part));  // kit rows 1..3
    EXPECT_EQ(part.GetBpp(), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(part.GetPixelIndex(x, y), image.GetPixelIndex(5 + x, 1 + y));
    EXPECT_EQ(part.AlphaGet(0, 0), 9);
    EXPECT_TRUE(part.SelectionIsInside(0, 0));
    EXPECT_FALSE(part.SelectionIsInside(2, 0));
}

TEST(ImageGeometry, SelectionBoxConvertsToTheCropRectangle)
{
    // A box of (left 10, top 40, right 30, bottom 20) in kit rows on a picture
    // 100 rows high is cropped as rows 59..79 from the top.
    CFaceImage image = MakeGradient(50, 100);
    ASSERT_TRUE(image.SelectionAddRect(CRect(10, 40, 30, 20)));
    CRect box;
    ASSERT_TRUE(image.SelectionGetBox(box));
    EXPECT_EQ(box, CRect(10, 40, 30, 20));
    const CRect crop(box.left, image.GetHeight() - box.top - 1, box.right, image.GetHeight() - box.bottom - 1);
    EXPECT_EQ(crop, CRect(10, 59, 30, 79));
    CFaceImage part;
    ASSERT_TRUE(image.Crop(crop, &part));
    EXPECT_EQ(part.GetHeight(), 20);
    // Its rows are exactly the selected kit rows 21..40.
    EXPECT_EQ(part.GetPixelColor(0, 0), image.GetPixelColor(10, 21));
    EXPECT_EQ(part.GetPixelColor(0, 19), image.GetPixelColor(10, 40));
    EXPECT_TRUE(image.SelectionIsInside(10, 21));
    EXPECT_FALSE(image.SelectionIsInside(10, 20));
}

TEST(ImageGeometry, SelectionStates)
{
    CFaceImage image = MakeGradient(10, 10);
    EXPECT_FALSE(image.SelectionIsValid());
    image.SelectionClear();
    EXPECT_FALSE(image.SelectionIsValid());  // a mask that selects nothing
    // A polygon: its inside and outline, nothing outside.
    const CPoint triangle[] = {{1, 1}, {8, 1}, {1, 8}, {1, 1}};
    ASSERT_TRUE(image.SelectionAddPolygon(triangle, 4));
    EXPECT_TRUE(image.SelectionIsValid());
    EXPECT_TRUE(image.SelectionIsInside(2, 2));
    EXPECT_TRUE(image.SelectionIsInside(8, 1));
    EXPECT_TRUE(image.SelectionIsInside(1, 8));
    EXPECT_FALSE(image.SelectionIsInside(8, 8));
    EXPECT_FALSE(image.SelectionIsInside(0, 0));
    CRect box;
    ASSERT_TRUE(image.SelectionGetBox(box));
    EXPECT_EQ(box, CRect(1, 8, 9, 0));
    EXPECT_FALSE(image.SelectionAddPolygon(triangle, 2));
    image.SelectionDelete();
    EXPECT_FALSE(image.SelectionIsValid());
    EXPECT_FALSE(image.SelectionGetBox(box));
}

TEST(ImageGeometry, ResampleKeepsFlatAreasInEveryMode)
{
    for (int mode : {0, 1, 2}) {
        CFaceImage image;
        image.Create(17, 9, 24);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 17; ++x) image.SetPixelColor(x, y, RGB(200, 100, 50));
        ASSERT_TRUE(image.Resample(40, 5, mode)) << mode;
        EXPECT_EQ(image.GetWidth(), 40);
        EXPECT_EQ(image.GetHeight(), 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 40; ++x) ASSERT_EQ(image.GetPixelColor(x, y), (RGBQUAD{50, 100, 200, 0})) << mode;
    }
}

TEST(ImageGeometry, ResampleModes)
{
    // Nearest doubling repeats each pixel twice in both directions.
    const CFaceImage source = MakeGradient(6, 4);
    CFaceImage doubled;
    CFaceImage copy(source);
    ASSERT_TRUE(copy.Resample(12, 8, 1, &doubled));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(doubled.GetPixelColor(x, y), source.GetPixelColor(x / 2, y / 2));

    // A step edge: bilinear and B-spline give values between the two sides,
    // the B-spline spreading wider (it smooths over 4 x 4 pixels).
    CFaceImage step;
    step.Create(8, 1, 24);
    for (int x = 4; x < 8; ++x) step.SetPixelColor(x, 0, RGB(240, 240, 240));
    CFaceImage lin, spline;
    CFaceImage(step).Resample(16, 1, 0, &lin);
    CFaceImage(step).Resample(16, 1, 2, &spline);
    for (int x = 0; x < 16; ++x) {
        EXPECT_LE(lin.GetPixelColor(x, 0).rgbRed, 240);
        if (x > 0) {
            EXPECT_GE(spline.GetPixelColor(x, 0).rgbRed, spline.GetPixelColor(x - 1, 0).rgbRed);
        }
    }
    EXPECT_EQ(lin.GetPixelColor(5, 0).rgbRed, 0);
    EXPECT_GT(spline.GetPixelColor(5, 0).rgbRed, 0);
    EXPECT_EQ(lin.GetPixelColor(7, 0).rgbRed, 60);  // a quarter of the way across the edge
    // Exact B-spline weight at the centre of a step: 1/6 + 2/3 * 0.5 ... 0.5 of the step.
    CFaceImage half;
    CFaceImage(step).Resample(8, 1, 2, &half);
    EXPECT_EQ(half.GetPixelColor(3, 0).rgbRed, 40);   // 240 / 6
    EXPECT_EQ(half.GetPixelColor(4, 0).rgbRed, 200);  // 240 * 5 / 6
}

TEST(ImageGeometry, ResampleDepths)
{
    CFaceImage grey = MakeGradient(30, 20);
    grey.GrayScale();
    ASSERT_TRUE(grey.Resample(15, 10, 2));
    EXPECT_EQ(grey.GetBpp(), 8);  // grey stays grey
    EXPECT_TRUE(grey.IsGrayScale());

    CFaceImage indexed = MakeIndexed(10, 10, 4);
    CFaceImage nearest(indexed), smooth(indexed);
    nearest.Resample(5, 5, 1);
    smooth.Resample(5, 5, 0);
    EXPECT_EQ(nearest.GetBpp(), 4);
    EXPECT_EQ(smooth.GetBpp(), 24);

    CFaceImage withAlpha = MakeGradient(10, 10);
    withAlpha.AlphaSet(static_cast<std::uint8_t>(77));
    withAlpha.Resample(3, 7, 2);
    EXPECT_EQ(withAlpha.AlphaGet(2, 6), 77);

    CFaceImage image = MakeGradient(4, 4);
    EXPECT_FALSE(image.Resample(0, 5, 1));
    EXPECT_FALSE(image.Resample(5, 5, 3));
    EXPECT_FALSE(image.Resample(1 << 15, 1 << 14, 1));
    EXPECT_EQ(image.GetWidth(), 4);
}
