// The largest picture the imaging kit makes or decodes: 2^28 pixels. The fuzz
// build lowers it (-DORVANE_IMAGE_MAX_PIXELS_LOG2=22) to keep each run short;
// the kit and every codec read it from here.
#pragma once

#include <cstdint>

#ifndef ORVANE_IMAGE_MAX_PIXELS_LOG2
#define ORVANE_IMAGE_MAX_PIXELS_LOG2 28
#endif

constexpr std::uint64_t kImageMaxPixels = std::uint64_t(1) << ORVANE_IMAGE_MAX_PIXELS_LOG2;
