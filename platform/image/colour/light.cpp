// Light: brightness and contrast.
#include "platform/image/argcheck.h"
#include "platform/image/faceimage.h"

namespace {

// Far past the values at which every channel saturates; keeps the table's
// arithmetic well inside a long.
constexpr long kLightLimit = 1000000;

}  // namespace

bool CFaceImage::Light(long brightness, long contrast)
{
    if (!RequireValid("Light")) return false;
    if (!CheckInt(*this, "Light", "brightness", brightness, -kLightLimit, kLightLimit) ||
        !CheckInt(*this, "Light", "contrast", contrast, -kLightLimit, kLightLimit))
        return false;
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v) {
        const long out = (v - 128) * (100 + contrast) / 100 + 128 + brightness;
        table[v] = static_cast<std::uint8_t>(out < 0 ? 0 : out > 255 ? 255 : out);
    }
    // Through the channel maps: a cancelled run leaves the picture as it was.
    return MapChannels("Light", table, table, table);
}
