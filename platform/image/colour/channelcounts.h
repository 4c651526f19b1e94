// Counts of each channel value over a picture's pixels, for the histogram
// operations and light compensation.
#pragma once

#include <cstdint>

#include "platform/image/faceimage.h"

struct ChannelCounts {
    // [0] red, [1] green, [2] blue, [3] grey as GrayOf, [4] the luminance
    // index (299 R + 587 G + 114 B) / 1000.
    std::uint64_t count[5][256] = {};
    std::uint64_t pixels = 0;
};

// False, with the picture's last error, when cancelled or out of memory.
// With greyOnly, a picture of more than 8 bits counts only count[3] (the
// others stay zero); a palette picture counts every table either way.
bool CountChannels(CFaceImage& image, ChannelCounts& counts, bool greyOnly = false);
