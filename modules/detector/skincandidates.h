// Candidate face regions: boxes around the outlines of skin regions, filtered,
// merged and sorted by skin density (highest first, then smallest area).
#pragma once

#include "platform/base/colour.h"
#include "platform/base/geometry.h"

#include <cstdint>
#include <vector>

struct SkinCandidates {
    // left, top, right, bottom: right and bottom are the last column and row
    // the outline reached (inclusive), rows counted from the top.
    std::vector<CRect> boxes;
    std::vector<float> densities;
    // 1 skin, 0 not; row-major, top row first.
    std::vector<std::uint8_t> skin;
};

// Merges a new box into the kept ones: dropped when 80 % of it lies inside a
// kept box, replacing a kept box that lies 80 % inside it, appended otherwise.
void AddCandidate(SkinCandidates& out, const CRect& box, float density);
// Highest density first; among equal densities the smaller area first.
void SortCandidates(SkinCandidates& out);

// rows: height pointers to width pixels, top row first.
SkinCandidates FindSkinCandidates(const RGBQUAD* const* rows, int width, int height);
