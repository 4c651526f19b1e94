/*
 * Reads and writes the text tool's profile values and the JPEG quality, with a helper that cuts
 * UTF-8 without splitting a character. Each read passes the current field as the default, so a
 * missing key leaves that field as it was. Byte fields keep only their low 8 bits, while opacity
 * and radius are clamped to their ranges.
 */
#include "app/textsettings.h"

#include "platform/ui/winapp.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {
const char* const kText = "TextTool";
const char* const kOptions = "Options";

std::uint8_t LowByte(int v)
{
    // Only the low 8 bits are kept: 300 becomes 44, and -1 becomes 255.
    return static_cast<std::uint8_t>(v & 0xFF);
}
}  // namespace

std::size_t Utf8FittingBytes(const char* text, std::size_t length, std::size_t room)
{
    if (length <= room) return length;
    std::size_t n = room;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

void ReadTextToolSettings(const CWinApp& app, TextToolSettings& info)
{
    // Counted in characters, not bytes, so a CJK font name is never cut
    // inside a character.
    QString face = QString::fromUtf8(app.GetProfileString(kText, "lfFaceName", info.faceName.GetString()).GetString());
    info.faceName = CString(face.left(31).toStdString());
    info.charSet = LowByte(app.GetProfileInt(kText, "lfCharSet", info.charSet));
    info.weight = app.GetProfileInt(kText, "lfWeight", info.weight);
    info.italic = LowByte(app.GetProfileInt(kText, "lfItalic", info.italic));
    info.underline = LowByte(app.GetProfileInt(kText, "lfUnderline", info.underline));
    info.textColor = static_cast<COLORREF>(app.GetProfileInt(kText, "fcolor", static_cast<int>(info.textColor)));
    info.backColor = static_cast<COLORREF>(app.GetProfileInt(kText, "bcolor", static_cast<int>(info.backColor)));
    info.opaque = LowByte(app.GetProfileInt(kText, "opaque", info.opaque));
    int percent = app.GetProfileInt(kText, "opacity", static_cast<int>(std::lround(info.opacity * 100.0f)));
    // The profile holds percent: 37 becomes 0.37, and 150 is clamped to 100, giving 1.0.
    info.opacity = static_cast<float>(std::clamp(percent, 0, 100)) * 0.01f;
    // The clamp comes before narrowing, so 300 becomes 50 instead of wrapping to 44.
    info.roundRadius = static_cast<std::uint8_t>(std::clamp(app.GetProfileInt(kText, "roundradius", info.roundRadius), 0, 50));
}

void WriteTextToolSettings(CWinApp& app, const TextToolSettings& info)
{
    app.WriteProfileString(kText, "lfFaceName", info.faceName);
    app.WriteProfileInt(kText, "lfCharSet", info.charSet);
    app.WriteProfileInt(kText, "lfWeight", info.weight);
    app.WriteProfileInt(kText, "lfItalic", info.italic);
    app.WriteProfileInt(kText, "lfUnderline", info.underline);
    app.WriteProfileInt(kText, "fcolor", static_cast<int>(info.textColor));
    app.WriteProfileInt(kText, "bcolor", static_cast<int>(info.backColor));
    app.WriteProfileInt(kText, "opaque", info.opaque);
    // Rounded to the nearest percent: an opacity of 0.375 is written as 38.
    app.WriteProfileInt(kText, "opacity", static_cast<int>(std::lround(info.opacity * 100.0f)));
    app.WriteProfileInt(kText, "roundradius", info.roundRadius);
}

int ReadJpegQuality(const CWinApp& app)
{
    // The default is 90 when the key is missing; a stored 120 is read as 100.
    return std::clamp(app.GetProfileInt(kOptions, "JpegQuality", 90), 0, 100);
}

void WriteJpegQuality(CWinApp& app, int quality)
{
    // The value is written as given, without a clamp; the next read clamps it.
    app.WriteProfileInt(kOptions, "JpegQuality", quality);
}
