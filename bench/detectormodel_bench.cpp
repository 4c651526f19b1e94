// What a model file can make one detection cost: a 448 x 296 photo searched
// with the shipped models, with a first layer that passes every window to the
// shipped second layer, and with the largest models the reader accepts in
// either layer. Also how fast the reader refuses the models it must refuse.
// Reads a photo of tests/data (or of --data DIR) and the shipped models in data/.
#include "bench/benchdata.h"
#include "modules/detector/svmclassifier.h"
#include "modules/detector/svmfacedetector.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

const std::string kData = ORVANE_SOURCE_DIR "/data/";

// A model of l support vectors with dim features each (indexes 0..dim-1) and
// the given class count; its decisions depend on the threshold rho.
std::string WriteModel(const std::string& name, int l, int dim, int classes, const char* kernel, double rho)
{
    const std::string path = "/tmp/orvane-bench-" + name + ".mdl";
    std::ofstream out(path);
    out << "svm_type c_svc\nkernel_type " << kernel << "\ngamma 0.03\nnr_class " << classes << "\ntotal_sv " << l
        << "\nrho";
    for (int p = 0; p < classes * (classes - 1) / 2; ++p) out << ' ' << rho;
    out << "\nlabel";
    for (int c = 0; c < classes; ++c) out << ' ' << (c == 0 ? 1 : -c);
    out << "\nnr_sv";
    for (int c = 0; c < classes; ++c) out << ' ' << (l / classes + (c < l % classes ? 1 : 0));
    out << "\nSV\n";
    for (int i = 0; i < l; ++i) {
        for (int c = 1; c < classes; ++c) out << "0.001 ";
        for (int d = 0; d < dim; ++d) out << d << ':' << 0.5 << ' ';
        out << '\n';
    }
    return path;
}

void Detect(benchmark::State& state, const std::string& first, const std::string& second)
{
    CFaceImage photo;
    if (!photo.Load(BenchData::Path("photos/caltech_image_0001.jpg").c_str())) {
        state.SkipWithError("photos/caltech_image_0001.jpg is missing from the data folder");
        return;
    }
    CSvmFaceDetector detector;
    DetectParameter p = DefaultDetectParameter();
    p.firstModelPath = first.c_str();
    p.secondModelPath = second.c_str();
    detector.AcceptParameters(p);
    detector.SetMessageSink([](const CString&) {});
    for (auto _ : state) {
        detector.SetImage(photo);
        detector.Detect();
    }
    state.counters["faces"] = static_cast<double>(detector.Faces().size());
    state.counters["models"] = detector.ModelsLoaded() ? 1 : 0;
    state.counters["stopped"] = detector.StoppedEarly() ? 1 : 0;
}

void BM_ShippedModels(benchmark::State& state)
{
    Detect(state, kData + "vek_linear_mask.mdl", kData + "vek_2nd_mask.mdl");
}
BENCHMARK(BM_ShippedModels)->Unit(benchmark::kMillisecond);

void BM_EveryWindowToTheShippedSecondLayer(benchmark::State& state)
{
    Detect(state, WriteModel("pass-all", 1, 1, 2, "linear", -1e6), kData + "vek_2nd_mask.mdl");
}
BENCHMARK(BM_EveryWindowToTheShippedSecondLayer)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LargestFirstLayer(benchmark::State& state)
{
    const int l = static_cast<int>(state.range(0)), dim = static_cast<int>(state.range(1));
    // Refusing every window keeps the search going through every scale.
    Detect(state, WriteModel("first-" + std::to_string(l), l, dim, 2, "rbf", 1e6), kData + "vek_2nd_mask.mdl");
}
BENCHMARK(BM_LargestFirstLayer)->Args({956, 283})->Args({3600, 283})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RefuseModel(benchmark::State& state, int l, int dim, int classes)
{
    const std::string path = WriteModel("refused", l, dim, classes, "rbf", 0);
    for (auto _ : state) {
        SvmModel* model = ReadSvmModel(path.c_str());
        if (model) state.SkipWithError("the model was accepted");
        FreeSvmModel(model);
    }
}
BENCHMARK_CAPTURE(BM_RefuseModel, OneNumberVectors140000, 140000, 1, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RefuseModel, Classes1000, 1000, 20, 1000)->Unit(benchmark::kMillisecond);

}  // namespace
