// libFuzzer entry for the palette file reader.
#include "palettefuzzone.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (!FuzzPaletteOne(data, size)) std::abort();
    return 0;
}
