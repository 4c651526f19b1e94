/*
 * Checks the 19 by 19 detector window. WindowMask is an oval of kMaskedFeatures cells, each row
 * one centred run. WindowFeatures reads the window out of a grey image at a given stride and
 * offset, equalises it, and writes either every cell or only the masked ones in row order.
 * FeaturesToNodes turns those floats into integer SvmNode values, ending with an index of -1.
 */
#include "windowfeatures.h"

#include <gtest/gtest.h>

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
        // A run from first to last is centred in 19 columns when first + last = 18; for example,
        // row 0 runs from column 6 to 12.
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
    // The image is 25 wide, and the window starts at column 3 of row 1; a flat window has nothing
    // to equalise and gives 0.
    WindowFeatures(grey.data(), 25, 3, 1, false, f.data());
    for (float v : f) ASSERT_EQ(v, 0.0f);

    // Cell i lies at row 1 + i/19 and column 3 + i%19 of the image; the first 181 cells are dark
    // and the other 180 bright.
    for (int i = 0; i < kWindowCells; ++i) grey[(1 + i / 19) * 25 + 3 + i % 19] = i < 181 ? 0.0f : 255.0f;
    WindowFeatures(grey.data(), 25, 3, 1, false, f.data());
    EXPECT_EQ(f[0], 0.0f);
    // The bright value is 181/361, about 0.501385.
    EXPECT_FLOAT_EQ(f[360], 0.501385f);
    std::vector<SvmNode> nodes(kWindowCells + 1);
    FeaturesToNodes(f.data(), kWindowCells, nodes.data());
    EXPECT_EQ(nodes[0].value, 0);
    // Node values are features scaled by 10000 and rounded, so 0.501385 becomes 5014; the node
    // list ends with index -1 after 361 nodes.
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
    // 1e9 and -1e9 scaled by 10000 exceed the int range and stick at its limits, while 0.5 gives
    // 5000.
    EXPECT_EQ(nodes[0].value, 2147483647);
    EXPECT_EQ(nodes[1].value, -2147483647 - 1);
    EXPECT_EQ(nodes[2].value, 5000);
}
