/*
 * Computes the classifier input of one window by histogram equalisation: each grey value becomes a
 * scaled count of the window pixels darker than it, taken in row-major order and, with the mask,
 * only over the oval's cells. FeaturesToNodes then turns those floats into the fixed-point nodes
 * the classifier reads.
 */
#include "modules/detector/windowfeatures.h"

#include <array>
#include <cmath>

namespace {

struct MaskTable {
    std::array<int, kWindowCells> cells{};
    // The runs cover 283 cells, matching kMaskedFeatures; the table is built once, on the first
    // call of WindowMask.
    MaskTable()
    {
        // First and last column of the oval's run in each row, top to bottom.
        static constexpr int runs[kWindowSize][2] = {
            {6, 12}, {4, 14}, {3, 15}, {2, 16}, {1, 17}, {1, 17}, {1, 17}, {0, 18}, {0, 18}, {0, 18},
            {0, 18}, {0, 18}, {0, 18}, {1, 17}, {2, 16}, {3, 15}, {3, 15}, {5, 13}, {7, 11}};
        for (int r = 0; r < kWindowSize; ++r)
            for (int c = runs[r][0]; c <= runs[r][1]; ++c) cells[r * kWindowSize + c] = 1;
    }
};

}  // namespace

const int* WindowMask()
{
    static const MaskTable table;
    return table.cells.data();
}

void WindowFeatures(const float* grey, int stride, int x, int y, bool useMask, float* features)
{
    int histogram[256] = {};
    for (int r = 0; r < kWindowSize; ++r) {
        const float* row = grey + static_cast<long>(y + r) * stride + x;
        // The mask with 0xFF keeps every index inside the 256-entry histogram.
        for (int c = 0; c < kWindowSize; ++c) ++histogram[static_cast<int>(row[c]) & 0xFF];
    }
    float equalised[256];
    int below = 0;
    for (int g = 0; g < 256; ++g) {
        // Counts only pixels strictly darker than g, so the darkest value in the window maps to 0.
        equalised[g] = static_cast<float>(below) * 0.002770083f;
        below += histogram[g];
    }
    const int* mask = WindowMask();
    int n = 0;
    for (int r = 0; r < kWindowSize; ++r) {
        const float* row = grey + static_cast<long>(y + r) * stride + x;
        for (int c = 0; c < kWindowSize; ++c)
            if (!useMask || mask[r * kWindowSize + c]) features[n++] = equalised[static_cast<int>(row[c]) & 0xFF];
    }
}

void FeaturesToNodes(const float* features, int n, SvmNode* out)
{
    for (int m = 0; m < n; ++m) {
        out[m].index = m;
        // Adding 0.5 before truncation rounds non-negative values to the nearest integer; a
        // feature of 0.25 becomes 2500.
        const double v = static_cast<double>(features[m]) * 10000.0 + 0.5;
        // Only projected features can leave the range; clamp rather than overflow.
        out[m].value = std::isnan(v) ? 0 : v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : static_cast<std::int32_t>(v);
    }
    // The closing node ends the list for the classifier.
    out[n].index = -1;
    out[n].value = 0;
}
