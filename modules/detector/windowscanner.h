// Features and nodes of every window of one grey picture, in scan order. A
// sliding histogram and tables indexed by the count of darker pixels give the
// very values of WindowFeatures and FeaturesToNodes at a fraction of the work.
#pragma once

#include "modules/detector/windowfeatures.h"

#include <cstdint>
#include <vector>

class CWindowScanner {
public:
    // grey: rows of width values 0..255, top row first; kept by reference.
    CWindowScanner(const std::uint8_t* grey, int width, bool useMask);

    // Moves to the window at (0, y), then one column right per Advance.
    void StartRow(int y);
    void Advance();

    // FeatureCount(useMask) features and as many nodes (closed by index -1)
    // of the current window.
    void Features(float* features, SvmNode* nodes) const;

private:
    const std::uint8_t* m_grey;
    int m_width;
    int m_x = 0, m_y = 0;
    int m_histogram[256] = {};
    std::vector<int> m_cells;  // offsets of the feature cells within a window
};
