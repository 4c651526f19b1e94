// Row bands: a long pixel loop shared out over worker threads.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/image/faceimage.h"

// Threads the kit's row loops may use; 0 (the default) = one per core.
void SetImageThreadCount(int count);
int ImageThreadCount();

// Runs work(begin, end) over the rows [0, rows) in chunks of consecutive rows
// on up to ImageThreadCount() threads (jobs of few pixels stay on the calling
// thread). Chunks run in any order on any thread, so a row's result must depend
// on its index alone; then the result is the same whatever the thread count.
// The picture's progress moves from progressFrom to progressTo as rows finish,
// and its cancel value stops the chunks not yet started. False with
// "Operation cancelled" or "Not enough memory" as the picture's last error.
bool RunRowBands(CFaceImage& image, int rows, std::int64_t pixelsPerRow, const std::function<void(int, int)>& work,
                 int progressFrom = 0, int progressTo = 100);
