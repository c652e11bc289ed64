// The scan-line filler on a 1000-vertex star over an A4 page at spacing 1,
// spans counted, against FreeType's outline rasteriser on the same star at
// one pixel per unit.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <memory>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/draw/scan_filler.h"

namespace {

constexpr int kVertices = 1000;
constexpr int kPageWidth = 2970, kPageHeight = 2100;

// Each vertex alternates between radius 1040 and 520 about the centre (1485, 1050), so the star
// spans y 10..2090 and x 445..2525, inside the 2970 x 2100 page.
struct Star {
    std::vector<double> x, y;
    Star() {
        for (int i = 0; i < kVertices; ++i) {
            const double r = i % 2 == 0 ? 1040.0 : 520.0;
            const double a = 2.0 * 3.14159265358979 * i / kVertices;
            x.push_back(1485.0 + r * std::cos(a));
            y.push_back(1050.0 + r * std::sin(a));
        }
    }
};

long g_spans = 0;
// Called once per span, so after a fill g_spans holds that fill's span count; it is reset before
// each iteration, so the counter reports one fill.
void count_span(plotlib::LibraryState&, const double*, const double*) { ++g_spans; }

void BM_ScanFillerStar(benchmark::State& run) {
    const Star star;
    auto state = std::make_unique<plotlib::LibraryState>();
    state->patternType = 1;
    std::vector<int> links(kVertices + 1);
    std::vector<double> crossings(kVertices + 2);
    for (auto _ : run) {
        g_spans = 0;
        // At spacing 1.0 the filler walks one scan line per page unit, about 2080 lines across the
        // star's height.
        plotlib::qqscnfil(*state, kVertices, star.x.data(), star.y.data(), 1.0, links.data(),
                          kVertices + 2, crossings.data(), count_span);
        benchmark::DoNotOptimize(g_spans);
    }
    run.counters["spans"] = static_cast<double>(g_spans);
}
BENCHMARK(BM_ScanFillerStar)->Unit(benchmark::kMillisecond);

void freetype_star(benchmark::State& run, unsigned char pixelMode) {
    const Star star;
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        run.SkipWithError("FreeType not initialised");
        return;
    }
    std::vector<FT_Vector> points(kVertices);
    // All points are on-curve, so the single contour is straight edges only, like the polygon the
    // filler gets.
    std::vector<char> tags(kVertices, FT_CURVE_TAG_ON);
    short end = kVertices - 1;
    for (int i = 0; i < kVertices; ++i) {
        // FreeType outline coordinates are 26.6 fixed point, hence the factor 64; y is flipped
        // because outline y grows upward while the bitmap's first row is its top.
        points[i].x = static_cast<FT_Pos>(star.x[i] * 64.0);
        points[i].y = static_cast<FT_Pos>((kPageHeight - star.y[i]) * 64.0);
    }
    FT_Outline outline{};
    outline.n_contours = 1;
    outline.n_points = kVertices;
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = &end;
    // Even-odd filling gives the same inside test the spans use.
    outline.flags = FT_OUTLINE_EVEN_ODD_FILL;
    // A mono row packs 8 pixels a byte: (2970 + 7) / 8 = 372 bytes; other modes take one byte per
    // pixel.
    const int pitch = pixelMode == FT_PIXEL_MODE_MONO ? (kPageWidth + 7) / 8 : kPageWidth;
    std::vector<unsigned char> pixels(static_cast<size_t>(pitch) * kPageHeight);
    FT_Bitmap bitmap{};
    bitmap.rows = kPageHeight;
    bitmap.width = kPageWidth;
    bitmap.pitch = pitch;
    bitmap.buffer = pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = pixelMode;
    for (auto _ : run) {
        FT_Outline_Get_Bitmap(library, &outline, &bitmap);
        benchmark::DoNotOptimize(pixels.data());
    }
    FT_Done_FreeType(library);
}

// One bit per pixel: the same inside/outside decision the spans make.
void BM_FreeTypeStar(benchmark::State& run) { freetype_star(run, FT_PIXEL_MODE_MONO); }
BENCHMARK(BM_FreeTypeStar)->Unit(benchmark::kMillisecond);

}  // namespace
