// Polygon fill of the raster page against Cairo: a star of 1000 vertices
// (500 points) filled by qqvfill on an RGBA page and by Cairo on an ARGB32
// image surface of the same size, both without antialiasing and with the
// even-odd rule. The goal: qqvfill within 2x of Cairo.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/raster/wide_lines.h"

namespace {

constexpr int kSize = 1000;
constexpr int kVertices = 1000;

// Outer radius 480, inner radius 0.97 of it: no scan row meets more than the
// 99 crossings qqvfill keeps, so both fill the same shape.
struct Star {
    std::vector<double> xs, ys;
    Star() {
        for (int i = 0; i < kVertices; ++i) {
            const double a = 2 * M_PI * i / kVertices;
            const double r = i % 2 ? 480 * 0.97 : 480;
            xs.push_back(500 + r * std::sin(a));
            ys.push_back(500 - r * std::cos(a));
        }
    }
};

struct Page {
    std::unique_ptr<plotlib::LibraryState> state = std::make_unique<plotlib::LibraryState>();
    plotlib::DriverState* ds = nullptr;
    explicit Page(int colourMode) {
        int w = kSize, h = kSize, status = 0;
        plotlib::qqvopen(*state, 2969, 2099, w, h, 1, 0, colourMode, status);
        ds = plotlib::driverStateOf(*state);
        ds->currentRed = 200;
        ds->pageIndex = 5;
    }
    ~Page() {
        plotlib::qqvfree(*state);
        plotlib::freeDriverState(ds);
    }
};

void BM_QqvfillStarRgba(benchmark::State& st) {
    const Star star;
    Page page(1);
    int overflow = 0;
    for (auto _ : st) {
        plotlib::qqvfill(*page.ds, star.xs.data(), star.ys.data(), kVertices, overflow);
        benchmark::ClobberMemory();
    }
    if (overflow != 0) st.SkipWithError("a row met more than 99 crossings");
}
BENCHMARK(BM_QqvfillStarRgba)->Unit(benchmark::kMicrosecond);

void BM_QqvfillStarIndexed(benchmark::State& st) {
    const Star star;
    Page page(0);
    int overflow = 0;
    for (auto _ : st) {
        plotlib::qqvfill(*page.ds, star.xs.data(), star.ys.data(), kVertices, overflow);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QqvfillStarIndexed)->Unit(benchmark::kMicrosecond);

void BM_CairoFillStar(benchmark::State& st) {
    const Star star;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr, 200 / 255.0, 0, 0);
    for (auto _ : st) {
        cairo_move_to(cr, star.xs[0], star.ys[0]);
        for (int i = 1; i < kVertices; ++i) cairo_line_to(cr, star.xs[i], star.ys[i]);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoFillStar)->Unit(benchmark::kMicrosecond);

}  // namespace
