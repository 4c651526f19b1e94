// Features of one 19 x 19 window: its histogram-equalised grey values under
// the oval window mask (or all 361 of them), and their fixed-point nodes.
#pragma once

#include "modules/detector/svmclassifier.h"

constexpr int kWindowSize = 19;
constexpr int kWindowCells = kWindowSize * kWindowSize;
constexpr int kMaskedFeatures = 283;

// 1 inside the oval, row-major from the top row.
const int* WindowMask();
inline int FeatureCount(bool useMask) { return useMask ? kMaskedFeatures : kWindowCells; }

// grey: rows of stride values, top row first; the window starts at (x, y).
// Writes FeatureCount(useMask) values to features.
void WindowFeatures(const float* grey, int stride, int x, int y, bool useMask, float* features);

// n nodes (index m, fixed-point value of features[m]) closed by index -1;
// out holds n + 1 nodes. Values beyond the 32-bit range are clamped.
void FeaturesToNodes(const float* features, int n, SvmNode* out);
