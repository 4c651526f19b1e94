// Training and recognition of the (K)PCA recognizer on the ORL faces.
#include <benchmark/benchmark.h>

#include "bench/benchdata.h"
#include "tests/modules/recognizer/orlfaces.h"
#include "modules/recognizer/vek_pcarecognition.h"

namespace {

OrlFaces& Faces()
{
    static OrlFaces faces(BenchData::Path("orl"));
    return faces;
}

PCAParameter Settings(bool rbf, int samples)
{
    PCAParameter p;  // defaults: linear kernel, 30 components
    if (rbf) {
        p.useKPCA = true;
        p.kernelType = 2;
        p.gamma = 0.002;
        p.components = samples;
        p.distanceMeasure = 1;
    }
    return p;
}

// samples = 200: pictures 1-5 of every person; 400: all ten.
void Prepare(CVEK_PCARecognition& r, int samples, bool rbf)
{
    std::vector<int*> pictures = Faces().Samples(OrlFaces::kPersons, 0, samples / OrlFaces::kPersons);
    r.SetSample(pictures.data(), int(pictures.size()), OrlFaces::kRows, OrlFaces::kCols);
    r.m_para = Settings(rbf, samples);
}

void BM_Train(benchmark::State& state)
{
    if (!Faces().Complete()) return state.SkipWithError("ORL faces missing");
    CVEK_PCARecognition r;
    Prepare(r, int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        r.Train();
        if (!r.m_bTrained) return state.SkipWithError("training failed");
    }
}

void BM_Recognize(benchmark::State& state)
{
    if (!Faces().Complete()) return state.SkipWithError("ORL faces missing");
    CVEK_PCARecognition r;
    Prepare(r, int(state.range(0)), state.range(1) != 0);
    r.Train();
    std::vector<int*> probe = Faces().Rows(7, 9);
    for (auto _ : state) {
        std::vector<foundFace> out;
        r.Recognition(probe.data(), OrlFaces::kRows, OrlFaces::kCols, out);
        benchmark::DoNotOptimize(out.data());
    }
}

// Pictures 6-10 of every person, the probes the 200 samples leave, one
// recognition after the other as the host runs them.
void BM_RecognizeProbeSet(benchmark::State& state)
{
    if (!Faces().Complete()) return state.SkipWithError("ORL faces missing");
    CVEK_PCARecognition r;
    Prepare(r, 200, state.range(0) != 0);
    r.Train();
    std::vector<std::vector<int*>> probes;
    for (int p = 0; p < OrlFaces::kPersons; ++p)
        for (int i = 5; i < 10; ++i) probes.push_back(Faces().Rows(p, i));
    std::vector<foundFace> out;
    for (auto _ : state) {
        for (auto& probe : probes) {
            out.clear();
            r.Recognition(probe.data(), OrlFaces::kRows, OrlFaces::kCols, out);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

// Arguments: number of samples, kernel (0 linear with 30 components, 1 rbf with all).
BENCHMARK(BM_Train)->ArgsProduct({{200, 400}, {0, 1}})->ArgNames({"samples", "rbf"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recognize)->ArgsProduct({{200, 400}, {0, 1}})->ArgNames({"samples", "rbf"})->Unit(benchmark::kMillisecond);
// 200 probes against 200 samples; argument: kernel as above.
BENCHMARK(BM_RecognizeProbeSet)->Arg(0)->Arg(1)->ArgName("rbf")->Unit(benchmark::kMillisecond);

}  // namespace
