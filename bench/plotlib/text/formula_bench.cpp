// Formula texts against plain texts of as many character codes: a formula
// of 200 codes (scripts, a fraction, a root, Greek letters, brackets) drawn
// by qqtxt in formula mode (the measuring and the drawing pass) versus 200
// plain characters drawn by qqtxt, both with the complex font into a
// counting sink. Goal: the formula <= 3x the plain text (compare the times;
// items_per_second counts codes).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/text/stroke_fonts.h"
#include "plotlib/text/text_core.h"

#include "bench/plotlib/sink_plot_state.h"

namespace {

void count(void*, const plotlib::DispatchRecord&) {}

// 200 codes of formula.
std::string formula() {
    std::string f = "$";
    const char* pieces[] = {"x_i^2+", "\\frac{a}{b}", "\\alpha\\beta", "\\sqrt{y}", "\\left(z\\right)", "-c_{ij}"};
    for (int k = 0; f.size() + std::strlen(pieces[k % 6]) < 199; ++k) f += pieces[k % 6];
    while (f.size() < 199) f += "x";
    f += "$";
    return f;
}

std::string plain() {
    std::string p;
    while (p.size() < 200) p += "x2+ab ay z-cij";
    p.resize(200);
    return p;
}

plotlib::LibraryState& bench_state(int texMode) {
    plotlib::LibraryState* s = &sink_plot_state();
    plotlib::qqtxtdef(*s);
    s->charHeight = 36;
    s->angleSin = 0.0;
    s->angleCos = 1.0;
    plotlib::qqselfnt(*s, 3);
    s->texMode = texMode;
    // Both texts run past the page's edge; the warning is not what is timed.
    s->warningUnit = 0;
    return *s;
}

void run(benchmark::State& bench, int texMode, const std::string& text) {
    plotlib::LibraryState& s = bench_state(texMode);
    plotlib::qqdspsnk(count, nullptr);
    for (auto _ : bench) {
        plotlib::qqtxt(s, text.c_str(), 20, 200);
        plotlib::qqflush(s);
    }
    plotlib::qqdspsnk(nullptr, nullptr);
    s.texMode = 0;
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * 200);
}

void BM_Formula200Codes(benchmark::State& bench) { run(bench, 1, formula()); }
BENCHMARK(BM_Formula200Codes)->Unit(benchmark::kMicrosecond);

void BM_Plain200Characters(benchmark::State& bench) { run(bench, 0, plain()); }
BENCHMARK(BM_Plain200Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
