// Palette files: JASC text palettes and RIFF palettes are read, RIFF
// palettes written. Files are outside input: every count and length is
// checked, and a refused file changes nothing.
#pragma once

#include "platform/base/colour.h"
#include "platform/base/cstring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Largest JASC text read.
constexpr std::size_t kMaxJascBytes = 64 * 1024;
// A file is read up to this many bytes (one more than a JASC file may hold).
constexpr std::size_t kPaletteReadLimit = kMaxJascBytes + 1;

enum class PaletteError {
    None,
    UnknownContents,  // "Unknown contents!"
    TooManyColors,    // "Too much colors!"
    Truncated,        // "Truncated palette file!"
    TooLarge,         // "Palette file too large!"
};
// The message of a refusal; empty for None.
CString PaletteErrorText(PaletteError error);

struct PaletteReadResult {
    PaletteError error = PaletteError::None;
    // The file's count differs from numColors ("Warning: numcolors doesn't
    // match"); the smaller one is read. Reported before a later refusal.
    bool countMismatch = false;
};

// Reads a palette file's bytes (a loader reads at most kPaletteReadLimit of
// them) into palette[0 .. n-1], with n the smaller of numColors and the
// file's count. Entries are blue, green, red,
// alpha; a JASC file leaves alpha alone. On any error palette is unchanged.
PaletteReadResult ReadPalette(const std::uint8_t* data, std::size_t size, RGBQUAD* palette, int numColors);

// The RIFF palette of the first numColors entries (0..256): 28 + 4n bytes.
std::vector<std::uint8_t> EncodeRiffPalette(const RGBQUAD* palette, int numColors);
