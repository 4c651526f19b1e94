/*
 * Times two updater paths: loading an update list of about 1 MiB and looking up every file's name
 * and version, and SHA-256 over 16 KiB blocks. Each list size is written once to a temporary file,
 * parsed anew in each iteration, and removed at the end.
 */
#include "updater/iniparser.h"
#include "updater/updatesignature.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

// An update list of about 1 MiB (the size the updater accepts) naming n files.
std::string ListOf(int n)
{
    std::string text = "[Main]\nfilecount=" + std::to_string(n) + "\n";
    // Each section has about 120 bytes of fixed text plus the pad, which keeps the total near 1
    // MiB. For n = 1000: 1048576 / 1000 = 1048, so the pad is 928 bytes. For n = 8000: 131 - 120 =
    // 11 bytes.
    const std::string pad(std::max(0, (1 << 20) / n - 120), 'x');
    for (int i = 1; i <= n; ++i) {
        const std::string index = std::to_string(i);
        text += "[File" + index + "]\nfilename=data/file" + index + ".dat\nversion=1.0." + index +
                "\nmoduletype=0\nsavedpath=" + pad + "\n";
    }
    return text;
}

// Load and every lookup the engine makes: linear searches would make this quadratic.
void BM_LoadAndLookUpList(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    char path[] = "/tmp/updater-bench-XXXXXX";
    // mkstemp replaces XXXXXX with a unique name and creates the file. Its descriptor is closed at
    // once, and the file is then rewritten through ofstream.
    close(mkstemp(path));
    std::ofstream(path, std::ios::binary) << ListOf(n);
    for (auto _ : state) {
        CIniParser parser(path);
        parser.Load();
        const int count = parser.GetValueInt("Main", "filecount");
        for (int i = 1; i <= count; ++i) {
            CString section;
            section.Format("File%d", i);
            benchmark::DoNotOptimize(parser.GetValue(section, "filename"));
            benchmark::DoNotOptimize(parser.GetValue(section, "version"));
        }
    }
    std::remove(path);
    // Bytes processed uses the nominal 1 MiB, not the exact length of the list.
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_LoadAndLookUpList)->Arg(100)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Every downloaded block passes through the running digest.
void BM_Sha256(benchmark::State& state)
{
    const std::string block(16384, 'b');
    for (auto _ : state) {
        // A fresh digest each round, so setup and Finish are timed along with the single 16 KiB
        // block.
        CSha256 hash;
        hash.Add(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
        benchmark::DoNotOptimize(hash.Finish());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_Sha256);

}  // namespace
