// The picture as rows of 8-bit channels, the form the filters and the
// interpolating geometry work in. The depth rule: 24-bit pictures stay 24-bit
// (3 channels, blue-green-red); palette pictures whose entries are all grey
// become 8-bit grey (1 channel, entry i = grey i); other palette pictures
// become 24-bit. Results come out in that form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/faceimage.h"

class ChannelSource {
public:
    // False (with the reason as the picture's last error) when memory is short.
    bool Init(CFaceImage& image);
    int Channels() const { return m_channels; }
    int Bpp() const { return m_channels == 1 ? 8 : 24; }
    int Width() const { return m_image->GetWidth(); }
    int Height() const { return m_image->GetHeight(); }
    // Row y, counted from the bottom.
    const std::uint8_t* Row(int y) const { return m_image->GetBits(y); }
    std::ptrdiff_t Stride() const { return m_image->GetEffWidth(); }
    // True when the picture had to be converted (its palette and transparent
    // index no longer describe the result).
    bool Converted() const { return m_image != m_original; }

private:
    const CFaceImage* m_original = nullptr;
    const CFaceImage* m_image = nullptr;
    CFaceImage m_converted;
    int m_channels = 3;
};

// A result made from source no longer has the source's palette transparency
// when its depth or palette changed.
void DropPaletteTransparency(CFaceImage& result, const ChannelSource& source);

// Where the picture has a selection that selects something, puts back every
// pixel of result outside it from source (same size and depth as result).
// selection is the picture's mask (width x height, rows from the bottom) or null.
void KeepUnselected(const ChannelSource& source, const std::uint8_t* selection, CFaceImage& result, int rowBegin,
                    int rowEnd);

// Row y of a plane of channels, with pad pixels repeated on both sides:
// out receives (width + 2 pad) * channels bytes. Rows outside the picture
// repeat the nearest edge row.
void PaddedRow(const ChannelSource& source, int y, int pad, std::uint8_t* out);
