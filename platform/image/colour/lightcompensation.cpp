// LightCompensation: white balance on the brightest 5 % of the pixels.
#include "platform/image/colour/channelcounts.h"
#include "platform/image/faceimage.h"

bool CFaceImage::LightCompensation()
{
    if (!RequireValid("LightCompensation")) return false;
    const std::uint64_t n = static_cast<std::uint64_t>(m_width) * m_height;
    if (static_cast<float>(n) * 0.05f < 100.0f) {
        SetLastError("LightCompensation: the picture has fewer than 2000 pixels");
        return false;
    }
    ChannelCounts c;
    if (!CountChannels(*this, c)) return false;
    const std::uint64_t* bins = c.count[4];
    // The shortest run of bins from 255 down that holds 5 % of the pixels.
    std::uint64_t sum = 0, weighted = 0;
    for (int k = 255; k >= 0; --k) {
        if (static_cast<float>(sum) / static_cast<float>(n) >= 0.05f) break;
        sum += bins[k];
        weighted += static_cast<std::uint64_t>(k) * bins[k];
    }
    const std::uint64_t avg = sum ? weighted / sum : 0;
    if (avg == 0) {
        SetLastError("LightCompensation: the picture is black");
        return false;
    }
    const float gain = 255.0f / static_cast<float>(avg);
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v) {
        // The product in double precision: 200 * 1.275f must stay below 255.
        const auto out = static_cast<long>(static_cast<double>(v) * static_cast<double>(gain));
        table[v] = static_cast<std::uint8_t>(out > 255 ? 255 : out);
    }
    return MapChannels("LightCompensation", table, table, table);
}
