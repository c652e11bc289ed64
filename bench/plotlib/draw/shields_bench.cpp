// Shielded regions and hidden-line horizons.
// - 10^5 segments of a random walk over the page through the polyline
//   pipeline with 100 shielded rectangles stored; items are segment-region
//   pairs. Goal: <= 100 ns per segment and region (>= 10M items/s).
// - Horizons: 400 curves across the page, drawn front to back so that many
//   pieces hide; items are the pixels walked. Goal: >= 10^8 pixels/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/horizons.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/shields.h"

#include "bench/plotlib/sink_plot_state.h"

namespace {

constexpr int kSegments = 100000;
constexpr int kRegions = 100;

const std::vector<double>& walk() {
    static const std::vector<double> xy = [] {
        std::vector<double> v(2 * (kSegments + 1));
        uint32_t seed = 2024u;
        double x = 1500, y = 1000;
        for (int i = 0; i <= kSegments; ++i) {
            seed = seed * 1664525u + 1013904223u;
            x += static_cast<double>((seed >> 8) % 16000u) * 0.01 - 80.0;
            seed = seed * 1664525u + 1013904223u;
            y += static_cast<double>((seed >> 8) % 16000u) * 0.01 - 80.0;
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

void BM_ShieldedSegments(benchmark::State& bench) {
    plotlib::LibraryState& s = sink_plot_state();
    plotlib::qqshddef(s);
    // A 10 x 10 grid of rectangles 150 x 100 over the page.
    for (int i = 0; i < kRegions; ++i) {
        const double x = 100.0 + 280.0 * (i % 10), y = 100.0 + 190.0 * (i / 10);
        const double r[4] = {x, y, x + 149.0, y + 99.0};
        plotlib::qqshdreg(s, plotlib::kRegionRectangle, r, r, 4);
    }
    const std::vector<double>& xy = walk();
    plotlib::qqdspsnk(count, nullptr);
    sinkCount = 0;
    for (auto _ : bench) {
        plotlib::qqmove(s, xy[0], xy[1]);
        for (int i = 1; i <= kSegments; ++i) plotlib::qqdraw(s, xy[2 * i], xy[2 * i + 1]);
        plotlib::qqflush(s);
    }
    plotlib::qqdspsnk(nullptr, nullptr);
    plotlib::qqshddef(s);
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * kSegments * kRegions);
    bench.counters["device_points"] =
        benchmark::Counter(static_cast<double>(sinkCount) / bench.iterations());
}
BENCHMARK(BM_ShieldedSegments)->Unit(benchmark::kMillisecond);

void BM_Horizons(benchmark::State& bench) {
    plotlib::LibraryState& s = sink_plot_state();
    constexpr int kCurves = 400;
    constexpr int kStep = 30;  // columns per segment: a surface of 100 cells across
    long long pixels = 0;
    plotlib::qqdspsnk(count, nullptr);
    sinkCount = 0;
    for (auto _ : bench) {
        plotlib::qqhorizn(s, 0, 0, 0);
        s.horizon.horizonMode = 1;
        s.horizon.horizonSides = 0;
        pixels = 0;
        for (int k = 0; k < kCurves; ++k) {
            // Front to back: each curve a little higher, with its own wave.
            const double base = 1900.0 - 4.0 * k;
            auto rowAt = [&](int x) { return base - 150.0 * std::sin(x * 0.004 + k * 0.05); };
            int lastRow = static_cast<int>(rowAt(0) + 0.5);
            plotlib::qqhorizn(s, 0, lastRow, plotlib::kPathMoveTo);
            for (int x = kStep; x <= 2969; x += kStep) {
                const int row = static_cast<int>(rowAt(x) + 0.5);
                plotlib::qqhorizn(s, x, row, plotlib::kPathDrawTo);
                pixels += std::max(kStep, std::abs(row - lastRow));
                lastRow = row;
            }
        }
    }
    plotlib::qqhorizn(s, 0, 0, 999);
    plotlib::qqdspsnk(nullptr, nullptr);
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * pixels);
    bench.counters["device_points"] =
        benchmark::Counter(static_cast<double>(sinkCount) / bench.iterations());
}
BENCHMARK(BM_Horizons)->Unit(benchmark::kMillisecond);

}  // namespace
