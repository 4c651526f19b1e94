// The logical screen of a GIF while its frames are drawn onto it.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <vector>

#include "platform/image/faceimage.h"

namespace gifcodec {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive, rows from the top
};

// Colours with alpha, and the palette indices as long as every image shares
// one palette and one transparent index ("simple"), so that the result can
// stay a palette picture.
class GifCanvas {
public:
    GifCanvas(int width, int height, int background);

    // Keeps the screen as it is now, for a frame with disposal "restore to
    // previous": from here on, Draw saves the pixels it covers.
    void Remember();
    void Draw(const std::vector<GifByteType>& raster, const Rect& at, const ColorMapObject* map, int trans);
    // What the frame drawn over area leaves for the next one. "Restore to
    // previous" goes back to the remembered screen, if any.
    void Dispose(int method, const Rect& area);
    bool Store(CFaceImage& image) const;

private:
    // Pixels before an image covered them: only what the images of one frame
    // cover, not the whole screen (which can be 16384 pixels square).
    struct Patch {
        Rect area;
        std::vector<std::uint32_t> rgba;
        std::vector<std::uint8_t> index;
    };

    Rect Clip(const Rect& area) const;

    int m_width, m_height, m_background;
    // Zeroed by the system: a large screen is touched only where drawn.
    std::vector<std::uint32_t, ZeroedAllocator<std::uint32_t>> m_rgba;  // 0xAARRGGBB
    std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> m_index;
    std::vector<GifColorType> m_map;
    int m_trans = -1;
    bool m_started = false;
    bool m_simple = true;
    bool m_remembering = false;
    bool m_rememberedBlank = false;  // remembered before the first image
    std::vector<Patch> m_patches;
};

}  // namespace gifcodec
