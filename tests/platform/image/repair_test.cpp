// Repair: edge-preserving smoothing against the diffusion step written out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/image/faceimage.h"
#include "tests/platform/image/testpictures.h"

TEST(ImageRepair, OneStepEqualsTheDiffusionFormula)
{
    // A grey picture with a bump and an edge.
    const int w = 7, h = 5;
    CFaceImage image;
    image.Create(w, h, 8);
    // Columns 0..3 are 60 with a bump to 72 at (1, 2), and columns 4..6 are 200, so a step of 140
    // lies between columns 3 and 4.
    auto value = [](int x, int y) { return x < 4 ? 60 + (x == 1 && y == 2 ? 12 : 0) : 200; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetPixelIndex(x, y, static_cast<std::uint8_t>(value(x, y)));
    CFaceImage repaired(image);
    // 0.25 is the same factor the formula below uses; 1 runs a single step in space 0, and the
    // picture must stay 8-bit.
    ASSERT_TRUE(repaired.Repair(0.25f, 1, 0));
    EXPECT_EQ(repaired.GetBpp(), 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = float(value(x, y));
            float sum = 0;
            // Neighbours are clamped, so at a border the missing one is the pixel itself and adds
            // d = 0.
            const int nx[4] = {std::max(x - 1, 0), std::min(x + 1, w - 1), x, x};
            const int ny[4] = {y, y, std::min(y + 1, h - 1), std::max(y - 1, 0)};
            for (int k = 0; k < 4; ++k) {
                const float d = float(value(nx[k], ny[k])) - v;
                // Each difference is damped by 1 + (d/16)^2: d = -12 adds -7.68, but d = -140 adds
                // only about -1.8.
                sum += d / (1.0f + (d / 16.0f) * (d / 16.0f));
            }
            // Rounding is floor(v + 0.5). For the bump, 72 + 0.25 x 4 x -7.68 = 64.32 gives 64. At
            // (4, 2) the edge gives 200 - 0.45, which rounds to 200.
            EXPECT_EQ(repaired.GetPixelIndex(x, y), int(std::floor(v + 0.25f * sum + 0.5f))) << x << "," << y;
        }
    // The bump shrinks while the 140-step edge barely moves.
    EXPECT_LT(repaired.GetPixelIndex(1, 2), 72);
    EXPECT_GE(repaired.GetPixelIndex(4, 2), 196);
}

TEST(ImageRepair, FlatPicturesStayFlatInEverySpace)
{
    for (long space = 0; space <= 4; ++space) {
        CFaceImage flat;
        flat.Create(9, 9, 24);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) flat.SetPixelColor(x, y, RGBQUAD{40, 90, 200, 0});
        const RGBQUAD expected = space == 0 ? RGBQUAD{40, 90, 200, 0} : flat.GetPixelColor(0, 0);
        ASSERT_TRUE(flat.Repair(0.25f, 3, space)) << space;
        // The space's own rounding may move a colour; flatness stays.
        const RGBQUAD c = flat.GetPixelColor(4, 4);
        EXPECT_EQ(flat.GetPixelColor(0, 8), c) << space;
        // A tolerance of 4 allows for the space's own rounding; green is not checked.
        EXPECT_NEAR(c.rgbRed, expected.rgbRed, 4) << space;
        EXPECT_NEAR(c.rgbBlue, expected.rgbBlue, 4) << space;
    }
}

TEST(ImageRepair, RefusesBadArguments)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case breaks one argument: a NaN, zero or 0.3 factor, 0 or 51 steps, or space 5.
    const std::function<bool(CFaceImage&)> cases[] = {
        [&](CFaceImage& i) { return i.Repair(nan, 2, 0); }, [](CFaceImage& i) { return i.Repair(0.0f, 2, 0); },
        [](CFaceImage& i) { return i.Repair(0.3f, 2, 0); }, [](CFaceImage& i) { return i.Repair(0.25f, 0, 0); },
        [](CFaceImage& i) { return i.Repair(0.25f, 51, 0); }, [](CFaceImage& i) { return i.Repair(0.25f, 2, 5); }};
    for (const auto& op : cases) {
        CFaceImage image = MakeGradient(6, 6);
        const CFaceImage before(image);
        EXPECT_FALSE(op(image));
        EXPECT_STRNE(image.GetLastError(), "");
        // A refused call must leave an error text and every pixel as it was.
        EXPECT_TRUE(SamePixels(image, before));
    }
}
