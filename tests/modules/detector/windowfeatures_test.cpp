/*
 * Tests the window features the detector feeds to its SVMs. WindowMask is a 19 by 19 oval of
 * kMaskedFeatures cells. WindowFeatures computes equalised grey values for one window, with or
 * without the mask, and FeaturesToNodes turns them into fixed-point nodes ending with index -1.
 * CWindowScanner yields the same for windows sliding along a row. It needs StartRow for each row
 * and Advance for each step right before Features, and it must match the one-window functions
 * exactly.
 */
#include "modules/detector/windowfeatures.h"
#include "modules/detector/windowscanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

TEST(WindowMask, OvalOf283CellsWithCentredRuns)
{
    const int* mask = WindowMask();
    int total = 0;
    for (int r = 0; r < kWindowSize; ++r) {
        int first = -1, last = -1, run = 0;
        for (int c = 0; c < kWindowSize; ++c) {
            if (!mask[r * kWindowSize + c]) continue;
            if (first < 0) first = c;
            last = c;
            ++run;
        }
        EXPECT_EQ(run, last - first + 1) << "row " << r << " is one run";
        // Centred in 19 columns means first + last = 18; the top row runs from 6 to 12.
        EXPECT_EQ(first, 18 - last) << "row " << r << " is centred";
        total += run;
    }
    EXPECT_EQ(total, kMaskedFeatures);
    EXPECT_EQ(mask[0 * 19 + 6], 1);
    EXPECT_EQ(mask[0 * 19 + 5], 0);
    EXPECT_EQ(mask[18 * 19 + 7], 1);
    EXPECT_EQ(mask[17 * 19 + 4], 0);
}

TEST(WindowFeatures, EqualisedGreyValues)
{
    // A flat window gives 0 everywhere; 181 dark and 180 bright pixels give the
    // bright ones 181/361 in single precision (node 5014).
    std::vector<float> grey(25 * 20, 77.0f);
    std::vector<float> f(kWindowCells);
    // The window starts at column 3, row 1 of a grey buffer 25 pixels wide.
    WindowFeatures(grey.data(), 25, 3, 1, false, f.data());
    for (float v : f) ASSERT_EQ(v, 0.0f);

    // The first 181 cells of the window get 0 and the other 180 get 255.
    for (int i = 0; i < kWindowCells; ++i) grey[(1 + i / 19) * 25 + 3 + i % 19] = i < 181 ? 0.0f : 255.0f;
    WindowFeatures(grey.data(), 25, 3, 1, false, f.data());
    EXPECT_EQ(f[0], 0.0f);
    // A cell's value is the share of the 361 cells darker than it: 181 / 361 = 0.501385 for the
    // bright cells and 0 for the dark ones.
    EXPECT_FLOAT_EQ(f[360], 0.501385f);
    std::vector<SvmNode> nodes(kWindowCells + 1);
    FeaturesToNodes(f.data(), kWindowCells, nodes.data());
    EXPECT_EQ(nodes[0].value, 0);
    // 0.501385 * 10000 = 5013.85, plus 0.5 and truncated, gives 5014.
    EXPECT_EQ(nodes[360].value, 5014);
    EXPECT_EQ(nodes[360].index, 360);
    EXPECT_EQ(nodes[361].index, -1);

    // With the mask only the oval's cells count, in row order.
    std::vector<float> masked(kMaskedFeatures);
    WindowFeatures(grey.data(), 25, 3, 1, true, masked.data());
    int n = 0;
    for (int i = 0; i < kWindowCells; ++i)
        if (WindowMask()[i]) {
            ASSERT_EQ(masked[n++], f[i]) << i;
        }
}

TEST(FeaturesToNodes, ClampsProjectedValuesBeyondTheNodeRange)
{
    const float f[3] = {1e9f, -1e9f, 0.5f};
    SvmNode nodes[4];
    FeaturesToNodes(f, 3, nodes);
    // 1e9 times 10000 is far outside the int range, so the nodes clamp to INT_MAX and INT_MIN.
    EXPECT_EQ(nodes[0].value, 2147483647);
    EXPECT_EQ(nodes[1].value, -2147483647 - 1);
    EXPECT_EQ(nodes[2].value, 5000);
}

// The sliding scanner must give every window exactly what the one-window
// functions give: on noise, on flat areas (many equal ranks) and on a picture
// barely wider than a window.
TEST(WindowScanner, GivesTheFeaturesAndNodesOfEveryWindow)
{
    // A fixed seed keeps the noise pictures the same on each run.
    std::mt19937 rng(7);
    // 19 by 19 holds a single window, and the flat 23 by 31 picture has runs of 50 equal values,
    // so many pixels share a rank.
    const struct { int w, h; bool flat; } pictures[] = {{40, 27, false}, {19, 19, false}, {23, 31, true}};
    for (const auto& p : pictures) {
        std::vector<std::uint8_t> grey(static_cast<size_t>(p.w) * p.h);
        for (size_t i = 0; i < grey.size(); ++i) grey[i] = p.flat ? static_cast<std::uint8_t>((i / 50) % 3 * 100) : rng() & 0xFF;
        const std::vector<float> asFloat(grey.begin(), grey.end());
        for (bool useMask : {true, false}) {
            const int n = FeatureCount(useMask);
            CWindowScanner scanner(grey.data(), p.w, useMask);
            std::vector<float> expected(n), got(n);
            std::vector<SvmNode> expectedNodes(n + 1), gotNodes(n + 1);
            for (int y = 0; y + kWindowSize <= p.h; ++y) {
                // StartRow sets the scanner on the row's first window, and each Advance moves it
                // one column right.
                scanner.StartRow(y);
                for (int x = 0; x + kWindowSize <= p.w; ++x) {
                    if (x > 0) scanner.Advance();
                    WindowFeatures(asFloat.data(), p.w, x, y, useMask, expected.data());
                    FeaturesToNodes(expected.data(), n, expectedNodes.data());
                    scanner.Features(got.data(), gotNodes.data());
                    ASSERT_EQ(got, expected) << p.w << "x" << p.h << " window " << x << "," << y;
                    for (int m = 0; m <= n; ++m) {
                        ASSERT_EQ(gotNodes[m].index, expectedNodes[m].index);
                        ASSERT_EQ(gotNodes[m].value, expectedNodes[m].value) << "node " << m;
                    }
                }
            }
        }
    }
}
