// Threshold and Mean: black and white by a grey level, and the mean grey value.
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/greypalette.h"
#include "platform/image/kitops.h"

// Makes a 1-bit picture with this picture's metadata, alpha and selection. Index 0 is black and
// index 1 is white, with no transparency. Create starts the rows zeroed, so callers only need to
// set the white bits.
bool CFaceImage::MakeBlackAndWhite(CFaceImage& out)
{
    if (!CreateLike(out, m_width, m_height, 1)) return false;
    try {
        out.m_alpha = m_alpha;
        out.m_selection = m_selection;
    } catch (const std::bad_alloc&) {
        SetLastError("Not enough memory");
        return false;
    }
    out.m_palette[0] = RGBQUAD{0, 0, 0, 0};
    out.m_palette[1] = RGBQUAD{255, 255, 255, 0};
    out.m_transIndex = -1;
    out.m_alphaPalette = false;
    return true;
}

// Only grey levels strictly above level become white, so a level of 255 gives an all-black
// picture.
bool CFaceImage::Threshold(std::uint8_t level)
{
    if (!RequireValid("Threshold")) return false;
    CFaceImage out;
    if (!MakeBlackAndWhite(out)) return false;
    const bool identity = HasIdentityGrayPalette(*this);
    const bool ok = kitops::ForEachRow(
        *this, m_height, m_width,
        [&](int y, std::uint8_t* grey) {
            kitops::ReadRowGrey(*this, y, grey, identity);
            std::uint8_t* d = out.GetBits(y);
            for (int x = 0; x < m_width; ++x)
                if (grey[x] > level) d[x >> 3] = static_cast<std::uint8_t>(d[x >> 3] | (0x80 >> (x & 7)));
        },
        static_cast<std::size_t>(m_width));
    if (!ok) return false;
    SetProgress(100);
    Adopt(out);
    return true;
}

// Averages the grey level over every pixel, summing in 64 bits, and returns 0 when there is no
// picture.
float CFaceImage::Mean()
{
    if (!IsValid()) return 0.0f;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(m_width));
    const bool identity = HasIdentityGrayPalette(*this);
    std::uint64_t sum = 0;
    for (int y = 0; y < m_height; ++y) {
        kitops::ReadRowGrey(*this, y, grey.data(), identity);
        for (std::uint8_t v : grey) sum += v;
    }
    return static_cast<float>(static_cast<double>(sum) / (static_cast<double>(m_width) * m_height));
}
