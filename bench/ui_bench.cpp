// Painting the busy bar: one frame of its sweep at status-bar sizes.
#include "platform/ui/bandprogressctrl.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {
// Builds one QApplication for the process on the first call, on the offscreen platform so that no
// display is needed. The variable must be set before the object is constructed. argc and argv are
// static because QApplication keeps references to them beyond the constructor.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "ui_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void BM_BusyBarFrame(benchmark::State& state)
{
    App();
    CBandProgressCtrl bar;
    bar.SetBkColor(RGB(20, 180, 100));
    bar.SetBarColors({RGB(10, 128, 200), RGB(60, 255, 255), RGB(10, 128, 200)});
    bar.SetRange(0, 300);
    int pos = 0;
    for (auto _ : state) {
        bar.SetPos(pos);
        // Steps by 7 modulo 301 (0, 7, …, 294, 0), so successive frames paint different positions
        // across the 0..300 range.
        pos = (pos + 7) % 301;
        benchmark::DoNotOptimize(bar.Render(QSize(static_cast<int>(state.range(0)), 20)));
    }
}
BENCHMARK(BM_BusyBarFrame)->Arg(400)->Arg(1600);
}  // namespace
