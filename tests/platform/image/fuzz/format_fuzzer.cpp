// libFuzzer entry for one decoder of the formats written here; FUZZ_FORMAT
// picks the format id. Built only with clang and ORVANE_FUZZ.
#include "platform/image/codecs/rawcodecs.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <string>

// Metafile text needs a GUI application; offscreen needs no display.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace imagecodec;
    const Buffer in{data, size};
    RawPicture pic;
    std::string error;
    switch (FUZZ_FORMAT) {
    case 5: DecodeICO(in, 0, nullptr, pic, error); DecodeICO(in, 1, nullptr, pic, error); break;
    case 7: DecodeTGA(in, pic, error); break;
    case 8: DecodePCX(in, pic, error); break;
    case 9: DecodeWBMP(in, pic, error); break;
    case 10: DecodeWMF(in, pic, error); break;
    case 11: DecodeJ2K(in, true, pic, error); break;
    case 12: DecodeJ2K(in, false, pic, error); break;
    case 13: DecodePGX(in, pic, error); break;
    case 14: DecodePNM(in, pic, error); break;
    case 15: DecodeRAS(in, pic, error); break;
    default: break;
    }
    return 0;
}
