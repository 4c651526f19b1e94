/*
 * Prepares a picture as planes of 8-bit channels and gives helpers for filters working on them.
 * Init either uses the picture directly or builds m_converted, which the source owns, so Row
 * pointers are valid only while the ChannelSource lives. The helpers use that form:
 * DropPaletteTransparency repairs a result's palette state, KeepUnselected restores pixels outside
 * a selection, and PaddedRow extends a row at its edges.
 */
#include "platform/image/channelview.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/image/greypalette.h"
#include "platform/image/pixelrow.h"

bool ChannelSource::Init(CFaceImage& image)
{
    m_original = m_image = &image;
    const int bpp = image.GetBpp();
    // 24-bit pictures give 3 channels; other pictures give 1 when all their entries are grey and 3
    // otherwise.
    m_channels = bpp == 24 ? 3 : image.IsGrayScale() ? 1 : 3;
    // These pictures are used in place without a copy.
    if (bpp == 24 || HasIdentityGrayPalette(image)) return true;
    try {
        if (m_channels == 3) {
            if (!m_converted.Copy(image, true, false, false) || !m_converted.IncreaseBpp(24)) {
                image.SetLastError(m_converted.GetLastError());
                return false;
            }
        } else {
            if (!m_converted.Create(image.GetWidth(), image.GetHeight(), 8)) {
                image.SetLastError(m_converted.GetLastError());
                return false;
            }
            std::uint8_t grey[256] = {};
            for (int i = 0; i < image.GetNumColors(); ++i)
                grey[i] = image.GetPaletteColor(static_cast<std::uint8_t>(i)).rgbRed;
            for (int y = 0; y < image.GetHeight(); ++y) {
                const std::uint8_t* s = image.GetBits(y);
                std::uint8_t* d = m_converted.GetBits(y);
                // RowIndex reads the palette index of pixel x in a row of depth bpp.
                for (int x = 0; x < image.GetWidth(); ++x) d[x] = grey[RowIndex(s, bpp, x)];
            }
        }
    } catch (const std::bad_alloc&) {
        image.SetLastError("Not enough memory");
        return false;
    }
    // The source switches to the copy only after it is complete, so a failure leaves the original
    // selected.
    m_image = &m_converted;
    return true;
}

void DropPaletteTransparency(CFaceImage& result, const ChannelSource& source)
{
    // An unconverted 8-bit result still has the source's palette, so its transparency still
    // applies.
    if (!source.Converted() && result.GetBpp() == 8) return;
    result.SetTransIndex(-1);
    result.AlphaPaletteEnable(false);
}

void KeepUnselected(const ChannelSource& source, const std::uint8_t* selection, CFaceImage& result, int rowBegin,
                    int rowEnd)
{
    if (!selection) return;
    const int w = source.Width();
    const int c = source.Channels();
    for (int y = rowBegin; y < rowEnd; ++y) {
        // The mask has one byte per pixel, with rows of width bytes from the bottom; 0 means not
        // selected.
        const std::uint8_t* mask = selection + static_cast<std::size_t>(y) * w;
        const std::uint8_t* s = source.Row(y);
        std::uint8_t* d = result.GetBits(y);
        for (int x = 0; x < w; ++x)
            if (!mask[x]) std::memcpy(d + x * c, s + x * c, c);
    }
}

void PaddedRow(const ChannelSource& source, int y, int pad, std::uint8_t* out)
{
    const int w = source.Width();
    const int c = source.Channels();
    // Rows beyond the picture clamp to the edge row: y = -2 reads row 0.
    const std::uint8_t* row = source.Row(std::clamp(y, 0, source.Height() - 1));
    // The left pad repeats the first pixel and the right pad the last one: with w = 4, pad = 2 and
    // 1 channel, abcd becomes aaabcddd.
    for (int i = 0; i < pad; ++i) std::memcpy(out + i * c, row, c);
    std::memcpy(out + static_cast<std::size_t>(pad) * c, row, static_cast<std::size_t>(w) * c);
    std::uint8_t* tail = out + static_cast<std::size_t>(pad + w) * c;
    for (int i = 0; i < pad; ++i) std::memcpy(tail + i * c, row + static_cast<std::size_t>(w - 1) * c, c);
}
