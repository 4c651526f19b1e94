/*
 * Checks the conversion of a 92 x 112 face picture into a 10304-byte grey sample. FaceGreyLevel
 * truncates a weighted channel sum. The sample begins with picture row 0 and runs along rows.
 * Pictures of any other size are refused with an error text naming "92 x 112".
 */
#include "tests/app/facedb/facedbfixture.h"
#include "app/facedb/facesample.h"

TEST(FaceGreyLevel, SumsInTheStoredOrderAndCutsTowardZero)
{
    const struct {
        // The weights match the truncation in the cases: pure green 255 gives 149 and pure red
        // gives 76. For (200, 100, 50), 59.8 + 58.7 + 5.7 = 124.2, which becomes 124.
        int r, g, b, grey;
    } cases[] = {
        {128, 128, 128, 127},  // 127.99999999999999: a level that becomes k - 1
        {1, 1, 1, 0},          {2, 2, 2, 1},     {3, 3, 3, 3},       {100, 100, 100, 100},
        {255, 255, 255, 255},  {0, 0, 0, 0},     {0, 255, 0, 149},   {255, 0, 0, 76},
        {0, 0, 255, 29},       {200, 100, 50, 124},
    };
    for (const auto& c : cases) EXPECT_EQ(FaceGreyLevel(c.r, c.g, c.b), c.grey) << c.r << "," << c.g << "," << c.b;

    // The rounding of that order loses one level for exactly 65 of the 256 greys.
    int lost = 0;
    for (int k = 0; k < 256; ++k) {
        const int grey = FaceGreyLevel(k, k, k);
        EXPECT_TRUE(grey == k || grey == k - 1) << k;
        lost += grey == k - 1;
    }
    EXPECT_EQ(lost, 65);
}

TEST(FaceSample, StartsWithTheBottomRowAndRunsAlongRows)
{
    CFaceImage picture;
    ASSERT_TRUE(picture.Create(kFaceWidth, kFaceHeight, 24));
    for (int y = 0; y < kFaceHeight; ++y)
        for (int x = 0; x < kFaceWidth; ++x) picture.SetPixelColor(x, y, RGB(128, 128, 128));
    // Sample bytes 0 to 91 must be 255, so the sample starts with row 0. The green pixel at (5,3)
    // lands at 92*3+5 = 281 with grey 149, and every other byte is 128 cut to 127.
    for (int x = 0; x < kFaceWidth; ++x) picture.SetPixelColor(x, 0, RGB(255, 255, 255));  // bottom row
    picture.SetPixelColor(5, 3, RGB(0, 255, 0));

    CByteArray sample;
    CString error;
    ASSERT_TRUE(MakeFaceSample(picture, sample, error)) << error.GetString();
    // 10304 = 92 * 112, one byte per pixel.
    ASSERT_EQ(sample.size(), 10304u);
    for (int i = 0; i < kFaceSampleSize; ++i) {
        const int expected = i < kFaceWidth ? 255 : i == 92 * 3 + 5 ? 149 : 127;
        ASSERT_EQ(sample[i], expected) << i;
    }
}

TEST(FaceSample, RefusesPicturesOfAnotherSize)
{
    CByteArray sample;
    CString error;
    for (auto [w, h] : {std::pair{91, 112}, {92, 111}, {112, 92}, {0, 0}}) {
        CFaceImage picture;
        // The 0x0 case leaves the picture uncreated.
        if (w) picture.Create(w, h, 24);
        EXPECT_FALSE(MakeFaceSample(picture, sample, error)) << w << "x" << h;
        EXPECT_NE(error.Find("92 x 112"), -1);
    }
}
