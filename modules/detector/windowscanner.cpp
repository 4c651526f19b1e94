/*
 * Scans windows left to right within a row: StartRow builds the histogram of the window at column
 * 0, each Advance slides it one column, and Features reads ranks from it. Ranks index tables built
 * with the same formula and the same FeaturesToNodes, so the results match the direct functions
 * value for value.
 */
#include "modules/detector/windowscanner.h"

#include <array>

namespace {

// Equalised value and node value of a pixel, by the number of window pixels
// darker than it (0 to 361).
struct RankTables {
    std::array<float, kWindowCells + 1> feature{};
    std::array<std::int32_t, kWindowCells + 1> node{};
    RankTables()
    {
        for (int below = 0; below <= kWindowCells; ++below) feature[below] = static_cast<float>(below) * 0.002770083f;
        // FeaturesToNodes writes n + 1 nodes for n = 362 values, hence 363 slots.
        std::array<SvmNode, kWindowCells + 2> nodes{};
        FeaturesToNodes(feature.data(), kWindowCells + 1, nodes.data());
        for (int below = 0; below <= kWindowCells; ++below) node[below] = nodes[below].value;
    }
};

const RankTables& Tables()
{
    static const RankTables tables;
    return tables;
}

}  // namespace

// Cell offsets follow the mask in row-major order, matching the feature order of WindowFeatures.
CWindowScanner::CWindowScanner(const std::uint8_t* grey, int width, bool useMask) : m_grey(grey), m_width(width)
{
    const int* mask = WindowMask();
    for (int r = 0; r < kWindowSize; ++r)
        for (int c = 0; c < kWindowSize; ++c)
            if (!useMask || mask[r * kWindowSize + c]) m_cells.push_back(r * width + c);
}

// Costs 361 updates; rows y to y + 18 must lie in the picture.
void CWindowScanner::StartRow(int y)
{
    m_x = 0;
    m_y = y;
    std::fill(std::begin(m_histogram), std::end(m_histogram), 0);
    for (int r = 0; r < kWindowSize; ++r) {
        const std::uint8_t* row = m_grey + static_cast<long>(y + r) * m_width;
        for (int c = 0; c < kWindowSize; ++c) ++m_histogram[row[c]];
    }
}

// Drops column x and adds column x + 19, so x + 19 must stay below width.
void CWindowScanner::Advance()
{
    const std::uint8_t* top = m_grey + static_cast<long>(m_y) * m_width + m_x;
    for (int r = 0; r < kWindowSize; ++r) {
        --m_histogram[top[r * m_width]];
        ++m_histogram[top[r * m_width + kWindowSize]];
    }
    ++m_x;
}

void CWindowScanner::Features(float* features, SvmNode* nodes) const
{
    int below[256];
    int count = 0;
    // below[g] counts window pixels darker than g, the rank the tables are indexed by.
    for (int g = 0; g < 256; ++g) {
        below[g] = count;
        count += m_histogram[g];
    }
    const RankTables& t = Tables();
    const std::uint8_t* window = m_grey + static_cast<long>(m_y) * m_width + m_x;
    const int n = static_cast<int>(m_cells.size());
    for (int m = 0; m < n; ++m) {
        const int rank = below[window[m_cells[m]]];
        features[m] = t.feature[rank];
        nodes[m] = {m, t.node[rank]};
    }
    nodes[n] = {-1, 0};
}
