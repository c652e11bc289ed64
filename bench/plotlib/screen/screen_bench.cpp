// The screen window's line path against the raster page: 10^6 connected
// short segments through the screen polyline buffer into a headless
// 1200 x 848 window, and the same segments through the raster page's point
// buffer on a 1200 x 848 RGBA page (goal: the window within 1.5x of the
// page). And sendbf with nothing pending on a headless window (goal: at most
// 1 microsecond per call).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/screen/screen_drawing.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 848;
constexpr int kSegments = 1000000;

// A random walk of short steps inside the page, the same for both paths.
const std::vector<int>& walk() {
    static const std::vector<int> points = [] {
        std::vector<int> p;
        p.reserve(2 * (kSegments + 1));
        std::mt19937 rng(13);
        std::uniform_int_distribution<int> step(-12, 12);
        int x = kWidth / 2, y = kHeight / 2;
        for (int i = 0; i <= kSegments; ++i) {
            p.push_back(x);
            p.push_back(y);
            x = std::clamp(x + step(rng), 0, kWidth - 1);
            y = std::clamp(y + step(rng), 0, kHeight - 1);
        }
        return p;
    }();
    return points;
}

// One headless screen plot with a 1200 x 848 client area for the whole run.
plotlib::LibraryState& screenPlot() {
    static plotlib::LibraryState* state = [] {
        setenv("KAVRO_HEADLESS", "1", 1);
        unsetenv("KAVRO_SCREEN");
        plotlib::metafl("XWIN");
        plotlib::window(0, 0, kWidth, kHeight);
        plotlib::grvini();
        plotlib::LibraryState* s = plotlib::qqthrst();
        if (s == nullptr || s->level == 0) std::abort();
        return s;
    }();
    return *state;
}

void BM_ScreenPolylineSegments(benchmark::State& st) {
    plotlib::LibraryState& state = screenPlot();
    const std::vector<int>& p = walk();
    plotlib::qqwclr(state, 0x0100FF00);
    for (auto _ : st) {
        plotlib::qqwline(state, p[0], p[1], 3);
        for (int i = 1; i <= kSegments; ++i) plotlib::qqwline(state, p[2 * i], p[2 * i + 1], 2);
        plotlib::qqwline(state, 0, 0, 999);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kSegments);
}
BENCHMARK(BM_ScreenPolylineSegments)->Unit(benchmark::kMillisecond);

void BM_RasterPageSegments(benchmark::State& st) {
    plotlib::LibraryState* state = new plotlib::LibraryState{};
    int w = kWidth, h = kHeight, status = -1;
    plotlib::qqvopen(*state, 2969, 2099, w, h, 1, 0, 1, status);
    if (status != 0) std::abort();
    plotlib::qqvclr(*state, 0x0100FF00);
    const std::vector<int>& p = walk();
    for (auto _ : st) {
        plotlib::qqvline(*state, p[0], p[1], 3);
        for (int i = 1; i <= kSegments; ++i) plotlib::qqvline(*state, p[2 * i], p[2 * i + 1], 2);
        plotlib::qqvline(*state, 0, 0, 999);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * kSegments);
    plotlib::qqvfree(*state);
    plotlib::freeDriverState(plotlib::driverStateOf(*state));
    delete state;
}
BENCHMARK(BM_RasterPageSegments)->Unit(benchmark::kMillisecond);

// sendbf on an open headless window with nothing to draw or process.
void BM_SendbfNothingPending(benchmark::State& st) {
    screenPlot();
    plotlib::sendbf();
    for (auto _ : st) plotlib::sendbf();
}
BENCHMARK(BM_SendbfNothingPending)->Unit(benchmark::kNanosecond);

}  // namespace
