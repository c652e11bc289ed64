// Curves in axis systems on the raster page (VIRT). Goals:
// - curve of 10^6 points in a cartesian axis system within 3x of handing
//   the same plot points to qqpline/qqpadd directly (BM_Curve10e6 against
//   BM_PlotPointsDirect10e6);
// - a cubic spline through 10^4 points in 30000 pieces within 20 ms
//   (BM_CubicSpline10e4);
// - curvmp of 10^4 points on a Mercator map within 50 ms (BM_CurvmpMercator10e4);
// - graf with the defaults within 1 ms (BM_GrafDefaults).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/map_projections.h"
#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"

namespace {

// Opens the raster page (level 1); null when it did not open.
plotlib::LibraryState* open_page() {
    plotlib::metafl("VIRT");
    plotlib::setpag("DA4L");
    plotlib::grvini();
    plotlib::errmod("PROTOCOL", "OFF");
    plotlib::LibraryState* s = plotlib::qqthrst();
    return s != nullptr && s->level == 1 ? s : nullptr;
}

// A random walk of n points inside 0..10 x 0..10 with steps below 0.05.
void walk(int n, std::vector<double>& x, std::vector<double>& y) {
    x.resize(n);
    y.resize(n);
    uint32_t seed = 12345u;
    double px = 5, py = 5;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        px += static_cast<double>((seed >> 8) % 1000u) * 1e-4 - 0.05;
        seed = seed * 1664525u + 1013904223u;
        py += static_cast<double>((seed >> 8) % 1000u) * 1e-4 - 0.05;
        if (px < 0 || px > 10) px = 5;
        if (py < 0 || py > 10) py = 5;
        x[i] = px;
        y[i] = py;
    }
}

// A cartesian axis system 0..10 by 0..10 at the default place, no axes drawn.
void cartesian_axes(plotlib::LibraryState& s) {
    s.axis.axesSuppressed = 1;
    plotlib::graf(0, 10, 0, 2, 0, 10, 0, 2);
    s.axis.axesSuppressed = 0;
}

void BM_Curve10e6(benchmark::State& st) {
    plotlib::LibraryState* s = open_page();
    if (s == nullptr) {
        st.SkipWithError("the raster page did not open");
        return;
    }
    cartesian_axes(*s);
    std::vector<double> x, y;
    walk(1000000, x, y);
    for (auto _ : st) {
        plotlib::curve(x.data(), y.data(), static_cast<int>(x.size()));
        plotlib::qqflush(*s);
    }
    st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(x.size()));
    plotlib::endgrf();
    plotlib::grvfin();
}
BENCHMARK(BM_Curve10e6)->Unit(benchmark::kMillisecond);

void BM_PlotPointsDirect10e6(benchmark::State& st) {
    plotlib::LibraryState* s = open_page();
    if (s == nullptr) {
        st.SkipWithError("the raster page did not open");
        return;
    }
    cartesian_axes(*s);
    std::vector<double> x, y;
    walk(1000000, x, y);
    // The page points the curve would hand on, worked out beforehand.
    for (size_t i = 0; i < x.size(); ++i) {
        double px = 0, py = 0;
        plotlib::qqtrfxy(*s, x[i], y[i], px, py);
        x[i] = px + s->originX;
        y[i] = py + s->originY;
    }
    for (auto _ : st) {
        plotlib::qqpline(*s, x[0], y[0]);
        for (size_t i = 1; i < x.size(); ++i) plotlib::qqpadd(*s, x[i], y[i]);
        plotlib::qqflush(*s);
    }
    st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(x.size()));
    plotlib::endgrf();
    plotlib::grvfin();
}
BENCHMARK(BM_PlotPointsDirect10e6)->Unit(benchmark::kMillisecond);

void BM_CubicSpline10e4(benchmark::State& st) {
    plotlib::LibraryState* s = open_page();
    if (s == nullptr) {
        st.SkipWithError("the raster page did not open");
        return;
    }
    cartesian_axes(*s);
    const int n = 10000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = 10.0 * i / (n - 1);
        y[i] = 5 + 4 * std::sin(x[i] * 3) * std::cos(x[i] * 0.7);
    }
    plotlib::splmod(3, 30000);
    s->axis.curveMode = 3;
    for (auto _ : st) {
        plotlib::curve(x.data(), y.data(), n);
        plotlib::qqflush(*s);
    }
    s->axis.curveMode = 0;
    plotlib::endgrf();
    plotlib::grvfin();
}
BENCHMARK(BM_CubicSpline10e4)->Unit(benchmark::kMillisecond);

void BM_CurvmpMercator10e4(benchmark::State& st) {
    plotlib::LibraryState* s = open_page();
    if (s == nullptr) {
        st.SkipWithError("the raster page did not open");
        return;
    }
    plotlib::projct("MERC");
    s->axis.axesSuppressed = 1;
    plotlib::grafmp(-180, 180, -180, 60, -80, 80, -80, 20);
    s->axis.axesSuppressed = 0;
    if (s->level != 2) {
        st.SkipWithError("the map axis system did not open");
        plotlib::grvfin();
        return;
    }
    // A track round the world with steps of up to about 1.3 degrees.
    const int n = 10000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = -170 + 340.0 * i / (n - 1);
        y[i] = 60 * std::sin(i / 50.0);
    }
    long drawn = 0;
    plotlib::qqdspsnk([](void* count, const plotlib::DispatchRecord&) { ++*static_cast<long*>(count); },
                      &drawn);
    for (auto _ : st) {
        plotlib::curvmp(x.data(), y.data(), n);
        plotlib::qqflush(*s);
    }
    plotlib::qqdspsnk(nullptr, nullptr);
    st.counters["device_records"] = benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
    plotlib::endgrf();
    plotlib::grvfin();
}
BENCHMARK(BM_CurvmpMercator10e4)->Unit(benchmark::kMillisecond);

void BM_GrafDefaults(benchmark::State& st) {
    plotlib::LibraryState* s = open_page();
    if (s == nullptr) {
        st.SkipWithError("the raster page did not open");
        return;
    }
    long drawn = 0;
    plotlib::qqdspsnk([](void* count, const plotlib::DispatchRecord&) { ++*static_cast<long*>(count); },
                      &drawn);
    for (auto _ : st) {
        plotlib::graf(0, 10, 0, 2, 0, 5, 0, 1);
        if (s->level != 2) {
            st.SkipWithError("graf did not open the axis system");
            break;
        }
        plotlib::endgrf();
    }
    plotlib::qqdspsnk(nullptr, nullptr);
    st.counters["device_records"] = benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
    plotlib::grvfin();
}
BENCHMARK(BM_GrafDefaults)->Unit(benchmark::kMicrosecond);

}  // namespace
