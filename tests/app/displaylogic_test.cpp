// Zoom steps, histogram curve positions and the file dialog's preview pane.
#include "app/histogramcurve.h"
#include "app/imagepreview.h"
#include "app/zoomsteps.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ZoomSteps, ChainsStopAtTheLimits)
{
    std::vector<float> in;
    // Each result is fed back into ZoomSteps::In, starting from 1. The repeated 16 shows that In
    // leaves the largest step where it is.
    for (float z = 1; in.size() < 6; in.push_back(z = ZoomSteps::In(z))) {}
    EXPECT_EQ(in, (std::vector<float>{1.5f, 2, 4, 8, 16, 16}));

    std::vector<float> out;
    // The same chain downward; 0.125 appears twice because Out keeps the smallest step.
    for (float z = 1; out.size() < 5; out.push_back(z = ZoomSteps::Out(z))) {}
    EXPECT_EQ(out, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.125f, 0.125f}));

    // Zooming in from 0.125 passes through 0.75 on its way back to 1.
    std::vector<float> back;
    // The loop ends only on exact equality with 1, so it depends on In returning exactly 1 from
    // 0.75.
    for (float z = 0.125f; z != 1; back.push_back(z = ZoomSteps::In(z))) {}
    EXPECT_EQ(back, (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
}

TEST(HistogramCurve, ScalesPutTheLargestCountAtTheTop)
{
    const int H = 150;
    struct Case {
        long count, largest;
        bool log;
        int y;
    } cases[] = {
        {0, 999, true, H - 10},  {999, 999, true, 40}, {0, 999, false, H - 10},
        {999, 999, false, 40},   {500, 1000, false, 90}, // half of 100 pixels
        {9, 99, true, 90},       // log10(10) / log10(100) = half
        {5, 0, false, H - 10},   // not computed yet: everything on the baseline
    };
    // With H = 150 the baseline is 140 and the top is 40, a 100-pixel range. A linear 500 of 1000
    // gives 140 - 50 = 90. A log 9 of 99 uses (9+1) and (99+1), giving half, so also 90.
    for (const Case& c : cases) EXPECT_EQ(HistogramCurve::Y(c.count, c.largest, H, c.log), c.y) << c.count;
}

TEST(ImagePreview, FitRectCentresThePictureInsideThePane)
{
    // The pane is 180 x 154. A 400x100 picture is 180 wide and 45 high, with top (154-45)/2 = 54.
    // A 110x100 picture fitted by width would be 163 high and overflow, so it is fitted by height:
    // 169 wide, left 5.
    const CRect pane(0, 0, 180, 154);
    struct Case {
        int w, h;
        CRect fitted;
    } cases[] = {
        {400, 100, CRect(0, 54, 180, 99)},  // wide: centred vertically
        {100, 400, CRect(71, 0, 109, 154)},  // tall: centred horizontally
        {300, 300, CRect(13, 0, 167, 154)},  // square: by height
        {110, 100, CRect(5, 0, 174, 154)},   // nearly square landscape must not overflow the pane
    };
    for (const Case& c : cases) {
        CRect r = ImagePreview::FitRect(pane, c.w, c.h);
        EXPECT_EQ(r, c.fitted) << c.w << "x" << c.h;
        EXPECT_GE(r.top, pane.top);
        EXPECT_LE(r.bottom, pane.bottom);
        EXPECT_LE(r.right, pane.right);
    }
}

TEST(ImagePreview, ScaledSizeNeverReachesZero)
{
    const CRect pane(0, 0, 180, 154);
    // A 20000x1 picture fitted to 180 wide has almost no height, yet ScaledSize still returns at
    // least 1 pixel in each direction.
    CRect thin = ImagePreview::FitRect(pane, 20000, 1);
    CSize s = ImagePreview::ScaledSize(20000, 1, thin);
    EXPECT_GE(s.cx, 1);
    EXPECT_EQ(s.cy, 1);
    // 640x480 scaled to the pane width of 180 gives 135. 16x12 has the same ratio and reaches the
    // same size.
    CSize big = ImagePreview::ScaledSize(640, 480, ImagePreview::FitRect(pane, 640, 480));
    EXPECT_EQ(big, CSize(180, 135));
    CSize small = ImagePreview::ScaledSize(16, 12, ImagePreview::FitRect(pane, 16, 12));
    EXPECT_EQ(small, CSize(180, 135)); // small pictures are enlarged
}

TEST(ImagePreview, InfoTexts)
{
    EXPECT_EQ(ImagePreview::WidthText(640), "宽: 640 象素");
    EXPECT_EQ(ImagePreview::HeightText(480), "高: 480 象素");
    // 1500000 / 1024 = 1464.8, cut to 1464, so "Kb" here means 1024 bytes.
    EXPECT_EQ(ImagePreview::FileSizeText(1500000), "文件大小: 1464 Kb");
    struct Case {
        int bpp;
        const char* text;
    } cases[] = {{1, "颜色: 2 "}, {4, "颜色: 16"}, {8, "颜色: 256"}, {16, "颜色: 64K"}, {24, "颜色: 16M "}, {32, ""}};
    for (const Case& c : cases) EXPECT_EQ(ImagePreview::ColourText(c.bpp), c.text) << c.bpp;
}
