// Detection time of the detection module with its default models, through the
// exported interface as the host calls it: the band photo (500 x 209) and a
// 1600 x 1200 photo (a portrait enlarged with the imaging kit). And which face
// sizes the models find: the annotated portraits resampled so that the face is
// W pixels wide, with the share of faces framed and the false frames.
// Usage: detector_bench [--data DIR] [benchmark options]; DIR holds photos/
// (default: the project's tests/data).
#include "bench/benchdata.h"
#include "platform/base/appdir.h"
#include "platform/image/faceimage.h"
#include "modules/interface/moduleinterface.h"
#include "platform/base/moduleloader.h"
#include "tests/support/faceframing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// The portraits' annotated faces (one per picture).
std::map<std::string, CRect> PortraitFaces()
{
    std::map<std::string, CRect> faces;
    std::ifstream in(BenchData::Path("photos/ground_truth.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        CRect r;
        if (words >> name >> r.left >> r.top >> r.right >> r.bottom && name.rfind("caltech_", 0) == 0)
            faces[name] = r;
    }
    return faces;
}

void BM_FramedByFaceWidth(benchmark::State& state)
{
    Module& m = TheModule();
    if (!m.detect) {
        state.SkipWithError("vek_facedector.so not found in the program directory");
        return;
    }
    const double width = static_cast<double>(state.range(0));
    int pictures = 0, framed = 0, falseFramed = 0;
    long pixels = 0;
    for (auto _ : state) {
        pictures = framed = falseFramed = 0;
        for (const auto& [name, face] : PortraitFaces()) {
            CFaceImage picture = Photo(name.c_str());
            const double k = width / face.Width();
            const int w = static_cast<int>(picture.GetWidth() * k), h = static_cast<int>(picture.GetHeight() * k);
            picture.Resample(w, h, 2);
            const CRect box(static_cast<int>(face.left * k), static_cast<int>(face.top * k),
                            static_cast<int>(face.right * k), static_cast<int>(face.bottom * k));
            std::vector<CRect> detected;
            m.detect(picture);
            m.getFace(detected);
            std::vector<bool> used;
            framed += FaceFraming::Match({box}, detected, used,
                                         [](const CRect& b, const CRect& d) { return FaceFraming::Frames(b, d) ? 1.0 : 0.0; });
            for (const bool u : used) falseFramed += !u;
            ++pictures;
            pixels = w;
        }
    }
    state.counters["framed"] = pictures ? double(framed) / pictures : 0;
    state.counters["false_per_picture"] = pictures ? double(falseFramed) / pictures : 0;
    state.counters["picture_width"] = static_cast<double>(pixels);
}
BENCHMARK(BM_FramedByFaceWidth)
    ->DenseRange(80, 480, 20)
    ->Iterations(1)->Unit(benchmark::kSecond);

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
