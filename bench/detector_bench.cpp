// Detection time of the detection module with its default models, through the
// exported interface as the host calls it: the band photo (500 x 209) and a
// 1600 x 1200 photo (a portrait enlarged with the imaging kit).
#include "platform/base/appdir.h"
#include "platform/image/faceimage.h"
#include "modules/interface/moduleinterface.h"
#include "platform/base/moduleloader.h"

#include <benchmark/benchmark.h>

namespace {

struct Module {
    CModuleLibrary lib;
    PFN_Detector_Detect detect = nullptr;
    PFN_Detector_GetFace getFace = nullptr;
    Module()
    {
        SetAppDir(ORVANE_PROGRAM_DIR);
        if (!lib.Load(ORVANE_PROGRAM_DIR, "vek_facedector.so")) return;
        lib.Function<PFN_Detector_Init>("Detector_Init")();
        detect = lib.Function<PFN_Detector_Detect>("Detector_Detect");
        getFace = lib.Function<PFN_Detector_GetFace>("Detector_GetFace");
    }
};

Module& TheModule()
{
    static Module m;
    return m;
}

void Detect(benchmark::State& state, const CFaceImage& picture)
{
    Module& m = TheModule();
    if (!m.detect) {
        state.SkipWithError("vek_facedector.so not found in the program directory");
        return;
    }
    std::vector<CRect> faces;
    for (auto _ : state) {
        m.detect(picture);
        m.getFace(faces);
    }
    state.counters["faces"] = static_cast<double>(faces.size());
}

void BM_DetectBand(benchmark::State& state)
{
    CFaceImage picture;
    picture.Load(ORVANE_SHARED_DATA "/photos/megadeth.png");
    Detect(state, picture);
}
BENCHMARK(BM_DetectBand)->Unit(benchmark::kMillisecond);

void BM_Detect1600x1200(benchmark::State& state)
{
    CFaceImage picture;
    picture.Load(ORVANE_SHARED_DATA "/photos/caltech_image_0001.jpg");
    picture.Resample(1600, 1200, 0);
    Detect(state, picture);
}
BENCHMARK(BM_Detect1600x1200)->Unit(benchmark::kMillisecond);

}  // namespace
