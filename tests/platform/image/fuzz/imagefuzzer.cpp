// libFuzzer entry for the imaging kit's decoders.
#include "tests/platform/image/fuzz/fuzzone.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    FuzzOne(data, size);
    return 0;
}
