// The text tool's settings. The profile (section "TextTool") keeps all of them
// but the text, the height, the alignment and the outline width, which last
// for the run.
#pragma once

#include "platform/base/colour.h"
#include "platform/base/cstring.h"

#include <cstddef>
#include <cstdint>

class CWinApp;

struct TextToolSettings {
    static constexpr int kMaxText = 4095;  // bytes of UTF-8: the stamp's room
    CString text = "Text";
    // The font as the text dialog edits it.
    int height = -32;            // pixels; negative: of the characters, positive: of the cells
    CString faceName = "Arial";  // at most 31 characters
    std::uint8_t charSet = 238;
    int weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    COLORREF textColor = 0xA0FFFF;
    COLORREF backColor = 0x6020;
    std::uint8_t opaque = 1;
    float opacity = 0.0f;           // 0..1; the profile holds percent
    std::uint8_t roundRadius = 25;  // percent of the background height
    int align = 0;                  // 0 left, 1 centred, 2 right
    std::uint8_t outlineWidth = 0;
};

// How many of the first length bytes of UTF-8 text fit in room bytes without
// cutting a character in two.
std::size_t Utf8FittingBytes(const char* text, std::size_t length, std::size_t room);

// Values outside their ranges are clamped (opacity 0..100 %, radius 0..50).
void ReadTextToolSettings(const CWinApp& app, TextToolSettings& info);
void WriteTextToolSettings(CWinApp& app, const TextToolSettings& info);

// "Options" "JpegQuality", clamped to 0..100.
int ReadJpegQuality(const CWinApp& app);
void WriteJpegQuality(CWinApp& app, int quality);
