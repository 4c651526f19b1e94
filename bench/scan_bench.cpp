// Turning a scanner's byte stream into a picture: an A4 page at 300 dpi
// (2480 x 3508) in the common sample formats, fed in the 64 KiB reads the
// scanner thread makes. Memory: a page of known height is written straight
// into the picture's rows, one of unknown height is grown and then copied.
#include "platform/scan/scanpagebuilder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
constexpr int kWidth = 2480, kHeight = 3508;
constexpr std::size_t kRead = 64 * 1024;

void Page(benchmark::State& state, int format, int depth, int frames, bool knownHeight)
{
    const int channels = format == ScanFrame::Rgb ? 3 : 1;
    const int bpl = depth == 1 ? (kWidth + 7) / 8 * channels : kWidth * channels * depth / 8;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(bpl) * kHeight);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    for (auto _ : state) {
        CScanPageBuilder builder;
        for (int f = 0; f < frames; ++f) {
            const int frameFormat = frames == 3 ? ScanFrame::Red + f : format;
            builder.BeginFrame({frameFormat, f + 1 == frames, bpl, kWidth, knownHeight ? kHeight : -1, depth});
            for (std::size_t at = 0; at < bytes.size(); at += kRead)
                builder.Feed(bytes.data() + at, std::min(kRead, bytes.size() - at));
            builder.EndFrame();
        }
        benchmark::DoNotOptimize(builder.TakePicture());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size() * frames);
}
}  // namespace

static void BM_ScanGrey8(benchmark::State& s) { Page(s, ScanFrame::Gray, 8, 1, true); }
static void BM_ScanGrey16(benchmark::State& s) { Page(s, ScanFrame::Gray, 16, 1, true); }
static void BM_ScanLineart(benchmark::State& s) { Page(s, ScanFrame::Gray, 1, 1, true); }
static void BM_ScanColour8(benchmark::State& s) { Page(s, ScanFrame::Rgb, 8, 1, true); }
static void BM_ScanColour16(benchmark::State& s) { Page(s, ScanFrame::Rgb, 16, 1, true); }
static void BM_ScanThreePass8(benchmark::State& s) { Page(s, ScanFrame::Red, 8, 3, true); }
static void BM_ScanColour8UnknownHeight(benchmark::State& s) { Page(s, ScanFrame::Rgb, 8, 1, false); }
BENCHMARK(BM_ScanGrey8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanGrey16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanLineart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanColour8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanColour16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanThreePass8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanColour8UnknownHeight)->Unit(benchmark::kMillisecond);
