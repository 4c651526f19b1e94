#include "app/textstamp.h"

#include <algorithm>
#include <cstring>

namespace {

// The first bytes of UTF-8 text that fit, never cutting a character.
std::size_t FittingBytes(const char* text, std::size_t length, std::size_t room)
{
    if (length <= room) return length;
    std::size_t n = room;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

} // namespace

void ToKitTextInfo(const TextToolSettings& settings, CFaceImage::tagTextInfo& info)
{
    info = CFaceImage::tagTextInfo{};
    const char* text = settings.text.GetString();
    const std::size_t n = FittingBytes(text, std::strlen(text), sizeof info.text - 1);
    std::memcpy(info.text, text, n);
    info.text[n] = '\0';
    info.lfont.lfHeight = settings.height;
    info.lfont.lfWeight = settings.weight;
    info.lfont.lfItalic = settings.italic;
    info.lfont.lfUnderline = settings.underline;
    info.lfont.lfCharSet = settings.charSet;
    const char* face = settings.faceName.GetString();
    const std::size_t faceBytes = FittingBytes(face, std::strlen(face), sizeof info.lfont.lfFaceName - 1);
    std::memcpy(info.lfont.lfFaceName, face, faceBytes);
    info.fcolor = settings.textColor;
    info.bcolor = settings.backColor;
    info.opaque = settings.opaque;
    info.b_opacity = std::clamp(settings.opacity, 0.0f, 1.0f);
    info.b_round = std::min<std::uint8_t>(settings.roundRadius, 50);
    info.b_outline = settings.outlineWidth;
    info.align = settings.align;  // 0 left, 1 centred, 2 right: the kit's numbers too
}
