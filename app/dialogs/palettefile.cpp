/*
 * Reads JASC text palettes and RIFF palettes into an RGBQUAD array and writes RIFF palettes.
 * ReadPalette picks the reader by the first four bytes. Each reader fixes the entry count with
 * TakeCount and writes palette only once the whole file has proved readable, so an error leaves it
 * unchanged. A count that differs from numColors sets countMismatch and the smaller one is read;
 * the flag is kept in a later truncation result. EncodeRiffPalette writes the layout ReadRiff
 * reads, with entries red, green, blue, reserved.
 */
#include "app/dialogs/palettefile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

// Largest entry count either format reads or writes; ReadJasc's scratch buffer has this many
// entries.
constexpr int kMaxColors = 256;

// Two bytes, low byte first: 0x10 0x01 gives 0x0110 (272).
std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Little-endian: the low half goes first, so 0x12345678 is written 78 56 34 12.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A decimal number as the C library reads one: blanks, a sign, the leading
// digits; past the int range it stays at the limit.
int ParseSaturated(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    // Capping at INT_MAX + 1 keeps v from overflowing on long digit runs and lets "-2147483648"
    // reach INT_MIN; a positive value that large is clamped back to INT_MAX.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<long long>(v * 10 + (s[i] - '0'), INT_MAX + 1LL);
    if (negative) v = -v;
    // A string with no digits gives 0, so "" and "x" both read as 0.
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Returns the text before the next newline and drops that line and its newline from text; on the
// last line all of text is taken. A '\r' before the newline stays in the line.
std::string_view NextLine(std::string_view& text)
{
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// Skips spaces, tabs, carriage returns and newlines, returns the next run of other characters and
// leaves text just past it; an empty result means no token remains.
std::string_view NextToken(std::string_view& text)
{
    const char* blanks = " \t\r\n";
    size_t start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    size_t end = text.find_first_of(blanks);
    std::string_view token = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    return token;
}

// n = the file's count; refuses counts above 256 and reports a mismatch.
bool TakeCount(int fileCount, int numColors, int& n, PaletteReadResult& result)
{
    if (fileCount > kMaxColors) {
        result.error = PaletteError::TooManyColors;
        return false;
    }
    n = std::max(0, fileCount);
    // File count 16 with numColors 256 is flagged and n stays 16; a file count of 300 was already
    // refused above.
    if (fileCount != numColors) {
        result.countMismatch = true;
        n = std::min(n, std::max(0, numColors));
    }
    return true;
}

PaletteReadResult ReadJasc(std::string_view text, RGBQUAD* palette, int numColors)
{
    PaletteReadResult result;
    std::string_view rest = text;
    NextLine(rest);  // the rest of the "JASC-PAL" line
    // A file must go on past its first line to a version line; one that ends sooner is not taken
    // for a palette.
    if (rest.empty()) return {PaletteError::UnknownContents, false};
    NextLine(rest);  // the version
    if (rest.empty()) return {PaletteError::UnknownContents, false};
    // The count line is read leniently: "16 colours" counts 16, a line with no digits counts 0.
    const int fileCount = ParseSaturated(NextLine(rest));
    int n = 0;
    if (!TakeCount(fileCount, numColors, n, result)) return result;

    // Entries are parsed into a copy, so a file that runs short leaves palette as it was;
    // TakeCount keeps n within the buffer.
    RGBQUAD scratch[kMaxColors];
    std::copy(palette, palette + n, scratch);
    for (int i = 0; i < n; ++i) {
        std::string_view r = NextToken(rest), g = NextToken(rest), b = NextToken(rest);
        // Only the third token is checked: NextToken returns empty only at the end of the text, so
        // an earlier empty token makes this one empty too.
        if (b.empty()) {
            result.error = PaletteError::Truncated;
            return result;
        }
        // Each value keeps its low eight bits: 300 gives 44, -1 gives 255.
        scratch[i].rgbRed = static_cast<std::uint8_t>(ParseSaturated(r) & 0xFF);
        scratch[i].rgbGreen = static_cast<std::uint8_t>(ParseSaturated(g) & 0xFF);
        scratch[i].rgbBlue = static_cast<std::uint8_t>(ParseSaturated(b) & 0xFF);
    }
    std::copy(scratch, scratch + n, palette);
    return result;
}

PaletteReadResult ReadRiff(const std::uint8_t* data, std::size_t size, RGBQUAD* palette, int numColors)
{
    // The form type sits at byte 8, the entry count at byte 22 and the four-byte entries from byte
    // 24.
    constexpr std::size_t kHeader = 24;
    PaletteReadResult result;
    // The checks come in order so each read stays within size: 12 bytes for the form type, 24 for
    // the count, then the entries.
    if (size < 12) return {PaletteError::Truncated, false};
    if (std::memcmp(data + 8, "PAL ", 4) != 0) return {PaletteError::UnknownContents, false};
    if (size < kHeader) return {PaletteError::Truncated, false};
    int n = 0;
    if (!TakeCount(ReadU16(data + 22), numColors, n, result)) return result;
    // With n = 16 the file must hold at least 24 + 64 = 88 bytes; palette is written only after
    // this check.
    if (size < kHeader + 4 * static_cast<std::size_t>(n)) {
        result.error = PaletteError::Truncated;
        return result;
    }
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* record = data + kHeader + 4 * i;
        // Entries are stored red, green, blue, flags, while RGBQUAD takes blue, green, red,
        // reserved in that order, so bytes 0 and 2 swap.
        palette[i] = RGBQUAD{record[2], record[1], record[0], record[3]};
    }
    return result;
}

} // namespace

// A value without a case of its own gives an empty string.
CString PaletteErrorText(PaletteError error)
{
    switch (error) {
    case PaletteError::UnknownContents: return "Unknown contents!";
    case PaletteError::TooManyColors: return "Too much colors!";
    case PaletteError::Truncated: return "Truncated palette file!";
    case PaletteError::TooLarge: return "Palette file too large!";
    case PaletteError::None: break;
    }
    return "";
}

PaletteReadResult ReadPalette(const std::uint8_t* data, std::size_t size, RGBQUAD* palette, int numColors)
{
    // Anything shorter than a four-byte signature is unknown.
    if (size < 4) return {PaletteError::UnknownContents, false};
    if (std::memcmp(data, "JASC", 4) == 0) {
        // The JASC size limit applies to the whole buffer before any parsing; RIFF files rely on
        // ReadRiff's own length checks.
        if (size > kMaxJascBytes) return {PaletteError::TooLarge, false};
        // The signature is dropped, so ReadJasc starts on the rest of its first line.
        return ReadJasc(std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4), palette, numColors);
    }
    if (std::memcmp(data, "RIFF", 4) == 0) return ReadRiff(data, size, palette, numColors);
    return {PaletteError::UnknownContents, false};
}

std::vector<std::uint8_t> EncodeRiffPalette(const RGBQUAD* palette, int numColors)
{
    // The count is clamped to 0..256; palette must hold at least that many entries.
    const std::uint32_t n = static_cast<std::uint32_t>(std::clamp(numColors, 0, kMaxColors));
    std::vector<std::uint8_t> out;
    // 28 bytes of fixed parts plus four per entry: 16 entries give 92 bytes.
    out.reserve(28 + 4 * n);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF length counts every byte after its own eight: 20 + 4n, 84 for 16 entries.
    PutU32(out, n * 4 + 20);
    out.insert(out.end(), {'P', 'A', 'L', ' ', 'd', 'a', 't', 'a'});
    // The data length covers the two 16-bit fields, the entries and the four trailing zero bytes.
    PutU32(out, n * 4 + 8);
    // The value 0x0300 goes out low byte first, before the 16-bit count that ReadRiff reads at
    // byte 22.
    PutU16(out, 0x0300);
    PutU16(out, n);
    for (std::uint32_t i = 0; i < n; ++i)
        out.insert(out.end(), {palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue, palette[i].rgbReserved});
    PutU32(out, 0);
    return out;
}
