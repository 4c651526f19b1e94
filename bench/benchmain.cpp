// The benchmarks' main: --data DIR first, then the benchmark library.
#include "bench/benchdata.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    BenchData::TakeOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
