// Stroke text against the pipeline it draws through: a page of complex-font
// text (qqtxt: codes, alphabet metrics, glyph lookup, scaling, pen advance)
// into a counting sink behind qqdrwlin, versus the same polylines handed to
// qqpline/qqpadd/qqflush directly. Goal: text <= 2x the pipeline per point
// that reaches the sink (compare items_per_second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/line_styles.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/text/stroke_fonts.h"
#include "plotlib/text/text_core.h"

#include "bench/plotlib/sink_plot_state.h"

namespace {

const char* const kLine =
    "The quick brown fox jumps over the lazy dog 0123456789 (x+y)*z/2 = 42; THE FOX";

long sinkCount = 0;
void count(void*, const plotlib::DispatchRecord&) { ++sinkCount; }

struct Op {
    bool move;
    double x, y;
};
std::vector<Op> recorded;
void record(void*, const plotlib::DispatchRecord& r) {
    if (r.colour) return;
    recorded.push_back({r.op == plotlib::kPathMoveTo, r.x, r.y});
}

// The sink record with the complex font, 36 high.
plotlib::LibraryState& bench_state() {
    plotlib::LibraryState* s = &sink_plot_state();
    plotlib::qqtxtdef(*s);
    s->charHeight = 36;
    s->angleSin = 0.0;
    s->angleCos = 1.0;
    plotlib::qqselfnt(*s, 3);
    return *s;
}

void draw_page(plotlib::LibraryState& s) {
    for (int row = 0; row < 40; ++row) plotlib::qqtxt(s, kLine, 20, 40 + row * 50);
    plotlib::qqflush(s);
}

void BM_StrokeText(benchmark::State& bench) {
    plotlib::LibraryState& s = bench_state();
    plotlib::qqdspsnk(count, nullptr);
    sinkCount = 0;
    for (auto _ : bench) draw_page(s);
    plotlib::qqdspsnk(nullptr, nullptr);
    bench.SetItemsProcessed(sinkCount);
}
BENCHMARK(BM_StrokeText)->Unit(benchmark::kMillisecond);

void BM_SamePolylinesThroughThePipeline(benchmark::State& bench) {
    plotlib::LibraryState& s = bench_state();
    recorded.clear();
    plotlib::qqdspsnk(record, nullptr);
    draw_page(s);
    plotlib::qqdspsnk(count, nullptr);
    sinkCount = 0;
    // The device points are the page points (scale 1; y as drawn).
    for (auto _ : bench) {
        for (const Op& op : recorded) {
            if (op.move) {
                plotlib::qqpline(s, op.x, op.y);
            } else {
                plotlib::qqpadd(s, op.x, op.y);
            }
        }
        plotlib::qqflush(s);
    }
    plotlib::qqdspsnk(nullptr, nullptr);
    bench.SetItemsProcessed(sinkCount);
}
BENCHMARK(BM_SamePolylinesThroughThePipeline)->Unit(benchmark::kMillisecond);

}  // namespace
