#include "platform/base/cstring.h"

#include <benchmark/benchmark.h>

// Status-bar texts are formatted on every pointer move.
static void BM_CStringFormat(benchmark::State& state)
{
    CString s;
    int x = 0;
    for (auto _ : state) {
        s.Format("%d, %d  RGB(%d,%d,%d)", x, x + 1, x & 255, 17, 42);
        benchmark::DoNotOptimize(s.GetString());
        ++x;
    }
}
BENCHMARK(BM_CStringFormat);
