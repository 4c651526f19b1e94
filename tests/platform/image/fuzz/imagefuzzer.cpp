// libFuzzer entry for the imaging kit's decoders.
#include "tests/platform/image/fuzz/fuzzone.h"

#include <QGuiApplication>

#include <cstdlib>

// Metafile text needs a GUI application; offscreen needs no display.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    FuzzOne(data, size);
    return 0;
}
