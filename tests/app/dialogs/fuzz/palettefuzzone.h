// One fuzz input through the palette reader, shared by the libFuzzer entry
// and the test that mangles palettes in every test run. The first byte picks
// the dialog's colour count (0..256); the rest is the file.
#pragma once

#include "app/dialogs/palettefile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// False when the reader broke its promise: a refused file changed the
// palette, or entries past the colour count changed.
inline bool FuzzPaletteOne(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return true;
    const int numColors = data[0] == 255 ? 256 : data[0];
    RGBQUAD palette[256], before[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(i * 7), std::uint8_t(~i)};
    std::copy(palette, palette + 256, before);
    const PaletteReadResult result = ReadPalette(data + 1, size - 1, palette, numColors);
    const int untouchedFrom = result.error == PaletteError::None ? numColors : 0;
    return std::equal(palette + untouchedFrom, palette + 256, before + untouchedFrom);
}
