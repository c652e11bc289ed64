// The polyline pipeline against the bare device call: 10^6 points through
// qqdraw and qqflush (clip test, 100-point buffer, batches) into a counting
// sink behind qqdrwlin, versus a loop that hands the same points to
// qqdrwlin itself; and the dashed line (10, 10) over the same points, per
// point that reaches the sink. Goals: solid <= 3x the loop; dashed <= 2x
// solid per output point (compare items_per_second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/line_styles.h"
#include "plotlib/draw/polyline.h"

#include "bench/plotlib/sink_plot_state.h"

namespace {

constexpr int kPoints = 1000000;

// A walk over the page in steps of up to about 40 units, so that the dashed
// line cuts most steps into a few dashes.
const std::vector<double>& points() {
    static const std::vector<double> xy = [] {
        std::vector<double> v(2 * kPoints);
        uint32_t seed = 4711u;
        double x = 1500, y = 1000;
        for (int i = 0; i < kPoints; ++i) {
            seed = seed * 1664525u + 1013904223u;
            x += static_cast<double>((seed >> 8) % 8000u) * 0.01 - 40.0;
            seed = seed * 1664525u + 1013904223u;
            y += static_cast<double>((seed >> 8) % 8000u) * 0.01 - 40.0;
            if (x < 0 || x > 2969) x = 1500;
            if (y < 0 || y > 2099) y = 1000;
            v[2 * i] = x;
            v[2 * i + 1] = y;
        }
        return v;
    }();
    return xy;
}

long sinkCount = 0;
void count(void*, const plotlib::DispatchRecord&) { ++sinkCount; }

plotlib::LibraryState& bench_state() { return sink_plot_state(); }

void BM_BareDeviceLoop(benchmark::State& bench) {
    const std::vector<double>& xy = points();
    plotlib::LibraryState& s = bench_state();
    plotlib::qqdspsnk(count, nullptr);
    sinkCount = 0;
    for (auto _ : bench) {
        plotlib::qqdrwlin(s, xy[0], xy[1], plotlib::kPathMoveTo);
        for (int i = 1; i < kPoints; ++i) plotlib::qqdrwlin(s, xy[2 * i], xy[2 * i + 1], plotlib::kPathDrawTo);
    }
    plotlib::qqdspsnk(nullptr, nullptr);
    bench.SetItemsProcessed(sinkCount);
}
BENCHMARK(BM_BareDeviceLoop)->Unit(benchmark::kMillisecond);

void run_pipeline(benchmark::State& bench, int dashCount, const int* dashes) {
    const std::vector<double>& xy = points();
    plotlib::LibraryState& s = bench_state();
    s.dashCount = dashCount;
    for (int i = 0; i < dashCount; ++i) s.dashLength[i] = dashes[i];
    plotlib::qqdshrst(s);
    plotlib::qqdspsnk(count, nullptr);
    sinkCount = 0;
    for (auto _ : bench) {
        plotlib::qqmove(s, xy[0], xy[1]);
        for (int i = 1; i < kPoints; ++i) plotlib::qqdraw(s, xy[2 * i], xy[2 * i + 1]);
        plotlib::qqflush(s);
    }
    plotlib::qqdspsnk(nullptr, nullptr);
    bench.SetItemsProcessed(sinkCount);
}

void BM_SolidPipeline(benchmark::State& bench) {
    const int solid[1] = {1};
    run_pipeline(bench, 1, solid);
}
BENCHMARK(BM_SolidPipeline)->Unit(benchmark::kMillisecond);

void BM_DashedPipeline(benchmark::State& bench) {
    const int dashed[2] = {10, 10};
    run_pipeline(bench, 2, dashed);
}
BENCHMARK(BM_DashedPipeline)->Unit(benchmark::kMillisecond);

}  // namespace
