/*
 * Copies the text tool's settings into the kit's text record. The record is first reset to a
 * value-initialised one, so every field not set here, and every unused byte of the two strings, is
 * zero.
 */
#include "app/textstamp.h"

#include <algorithm>
#include <cstring>

void ToKitTextInfo(const TextToolSettings& settings, CFaceImage::tagTextInfo& info)
{
    // This ties the record's text buffer to kMaxText, so text typed up to the dialog's limit is
    // never cut here.
    static_assert(sizeof info.text - 1 == static_cast<std::size_t>(TextToolSettings::kMaxText), "the dialog's limit is the stamp's room");
    info = CFaceImage::tagTextInfo{};
    const char* text = settings.text.GetString();
    // Longer text loses its last whole characters, and n stays at most room, which leaves space
    // for the terminator.
    const std::size_t n = Utf8FittingBytes(text, std::strlen(text), sizeof info.text - 1);
    std::memcpy(info.text, text, n);
    info.text[n] = '\0';
    info.lfont.lfHeight = settings.height;
    info.lfont.lfWeight = settings.weight;
    info.lfont.lfItalic = settings.italic;
    info.lfont.lfUnderline = settings.underline;
    info.lfont.lfCharSet = settings.charSet;
    const char* face = settings.faceName.GetString();
    const std::size_t faceBytes = Utf8FittingBytes(face, std::strlen(face), sizeof info.lfont.lfFaceName - 1);
    // No terminator is written here: the reset record already holds zeros after the copied bytes,
    // and faceBytes stops at least one byte before the end.
    std::memcpy(info.lfont.lfFaceName, face, faceBytes);
    info.fcolor = settings.textColor;
    info.bcolor = settings.backColor;
    info.opaque = settings.opaque;
    // Opacity and radius are clamped again, so the record stays in range whatever the settings
    // hold.
    info.b_opacity = std::clamp(settings.opacity, 0.0f, 1.0f);
    info.b_round = std::min<std::uint8_t>(settings.roundRadius, 50);
    info.b_outline = settings.outlineWidth;
    info.align = settings.align;  // 0 left, 1 centred, 2 right: the kit's numbers too
}
