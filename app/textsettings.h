// The text tool's settings as the profile keeps them (section "TextTool").
#pragma once

#include "platform/base/colour.h"
#include "platform/base/cstring.h"

#include <cstdint>

class CWinApp;

struct TextToolSettings {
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
};

// Values outside their ranges are clamped (opacity 0..100 %, radius 0..50).
void ReadTextToolSettings(const CWinApp& app, TextToolSettings& info);
void WriteTextToolSettings(CWinApp& app, const TextToolSettings& info);

// "Options" "JpegQuality", clamped to 0..100.
int ReadJpegQuality(const CWinApp& app);
void WriteJpegQuality(CWinApp& app, int quality);
