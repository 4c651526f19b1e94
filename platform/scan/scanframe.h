// The shape of one frame a scanner announces before sending it, as the
// scanner library reports it. Outside input: nothing here is trusted until
// CScanPageBuilder has checked it.
#pragma once

#include <cstdint>

struct ScanFrame {
    enum Format { Gray, Rgb, Red, Green, Blue };
    int format = Gray;  // a Format; any other value is refused
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0;  // -1: the height is known only at the end (hand scanners)
    int depth = 8;  // bits per sample: 1, 8 or 16
};

// The bytes of a frame's announced lines: for a later frame of a page that
// announces no height, the lines of the page's first frame (pageLines, 0 for
// the first frame). 0 when not known.
inline std::uint64_t AnnouncedBytes(const ScanFrame& frame, int pageLines)
{
    const int lines = frame.lines > 0 ? frame.lines : pageLines;
    if (lines <= 0 || frame.bytesPerLine <= 0)
        return 0;
    return static_cast<std::uint64_t>(lines) * static_cast<std::uint64_t>(frame.bytesPerLine);
}
