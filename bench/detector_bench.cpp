// Detection time of the detection module with its default models, through the
// exported interface as the host calls it: the band photo (500 x 209) and a
// 1600 x 1200 photo (a portrait enlarged with the imaging kit).
// Usage: detector_bench [--data DIR] [benchmark options]; DIR holds photos/
// (default: the project's tests/data).
#include "bench/benchdata.h"
#include "platform/base/appdir.h"
#include "platform/image/faceimage.h"
#include "modules/interface/moduleinterface.h"
#include "platform/base/moduleloader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

const char* const kBand = "megadeth.png";
const char* const kPortrait = "caltech_image_0001.jpg";

// A photo the benchmarks need; the program stops with the reason when it is
// not there, rather than measuring an empty picture.
CFaceImage Photo(const char* name)
{
    const std::string path = BenchData::Path(std::string("photos/") + name);
    CFaceImage picture;
    if (!picture.Load(path.c_str())) {
        std::fprintf(stderr, "detector_bench: cannot read %s: %s\n(give the folder that holds photos/ with --data DIR)\n",
                     path.c_str(), picture.GetLastError());
        std::exit(1);
    }
    return picture;
}

void BM_DetectBand(benchmark::State& state)
{
    Detect(state, Photo(kBand));
}
BENCHMARK(BM_DetectBand)->Unit(benchmark::kMillisecond);

void BM_Detect1600x1200(benchmark::State& state)
{
    CFaceImage picture = Photo(kPortrait);
    picture.Resample(1600, 1200, 0);
    Detect(state, picture);
}
BENCHMARK(BM_Detect1600x1200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    BenchData::TakeOption(argc, argv);
    // Before any timing: both photos must be there.
    Photo(kBand);
    Photo(kPortrait);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
