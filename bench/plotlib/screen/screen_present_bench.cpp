// Presents of a real screen window: 10,000 sendbf calls, each after one short
// line, on an XWIN window shown through SDL2 (goal: at most 0.5 s, which
// holds only when the uploads of the window are coalesced). Needs a display:
// run it under xvfb-run -a -s "-screen 0 1920x1080x24". The first present,
// which loads the renderer, happens before the timing.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace {

bool openScreenPlot() {
    static const bool open = [] {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') return false;
        unsetenv("KAVRO_HEADLESS");
        plotlib::metafl("XWIN");
        plotlib::grvini();
        plotlib::winmod("NONE");
        plotlib::errmod("PROTOCOL", "OFF");
        plotlib::color("RED");
        plotlib::line(10, 10, 20, 20);
        plotlib::sendbf();
        const plotlib::LibraryState* s = plotlib::qqthrst();
        return s != nullptr && s->level != 0;
    }();
    return open;
}

void BM_TenThousandSendbfAfterALine(benchmark::State& st) {
    if (!openScreenPlot()) {
        st.SkipWithError("no display: run under xvfb-run");
        return;
    }
    for (auto _ : st) {
        for (int i = 0; i < 10000; ++i) {
            const int x = 100 + i % 2000;
            plotlib::line(x, 500, x + 5, 505);
            plotlib::sendbf();
        }
    }
}
BENCHMARK(BM_TenThousandSendbfAfterALine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
