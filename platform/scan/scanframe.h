// The shape of one frame a scanner announces before sending it, as the
// scanner library reports it. Outside input: nothing here is trusted until
// CScanPageBuilder has checked it.
#pragma once

struct ScanFrame {
    enum Format { Gray, Rgb, Red, Green, Blue };
    int format = Gray;  // a Format; any other value is refused
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0;  // -1: the height is known only at the end (hand scanners)
    int depth = 8;  // bits per sample: 1, 8 or 16
};
