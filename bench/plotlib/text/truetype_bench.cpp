// TrueType text against FreeType. Per glyph: Liberation Sans at height 36,
// outlined and filled on the raster page through the text core (cmap
// lookup, glyph decoding, curves to polylines, outline and scan fill),
// versus FT_Load_Char + FT_Render_Glyph of the same characters from the
// same face at the pixel size that gives the same cap height. Goal: within
// 3x of FreeType per character (compare items_per_second).
// Loading: tffont plus the outlines of the 95 ASCII characters, versus
// FT_New_Face plus loading the same 95 glyphs. Goal: within 2x.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "plotlib/text/truetype_fonts.h"

namespace {

const char* const kFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kLine = "The quick brown fox jumps over the lazy dog 0123456789 (x+y)*z/2 = 42";
constexpr int kRows = 20;
constexpr int kHeight = 36;

// A raster page with Liberation Sans filled at height 36 for the whole run.
plotlib::LibraryState* pageText() {
    static plotlib::LibraryState* state = [] {
        plotlib::metafl("VIRT");
        plotlib::grvini();
        plotlib::LibraryState* s = plotlib::qqthrst();
        if (s == nullptr || s->level != 1) std::abort();
        plotlib::tffont(kFont);
        plotlib::shdcha();
        plotlib::height(kHeight);
        return s->fontMode == 4 ? s : nullptr;
    }();
    return state;
}

void BM_TrueTypeText(benchmark::State& bench) {
    if (pageText() == nullptr) {
        bench.SkipWithError("Liberation Sans not loaded");
        return;
    }
    const long perPage = static_cast<long>(std::strlen(kLine)) * kRows;
    for (auto _ : bench)
        for (int row = 0; row < kRows; ++row) plotlib::messag(kLine, 20, 60 + row * 50);
    bench.SetItemsProcessed(bench.iterations() * perPage);
}
BENCHMARK(BM_TrueTypeText)->Unit(benchmark::kMillisecond);

// The em size in pixels whose capital A is as high as the library's.
int emPixels(FT_Face face, double capPixels) {
    FT_UInt index = FT_Get_Char_Index(face, 'A');
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0) return 0;
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    return static_cast<int>(std::lround(capPixels * face->units_per_EM / static_cast<double>(box.yMax)));
}

void BM_FreeTypeLoadAndRender(benchmark::State& bench) {
    plotlib::LibraryState* s = pageText();
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (s == nullptr || FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kFont, 0, &face) != 0) {
        bench.SkipWithError("no Liberation Sans");
        return;
    }
    int pixels = emPixels(face, kHeight * s->deviceScale);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    bench.counters["em_pixels"] = pixels;
    const long perPage = static_cast<long>(std::strlen(kLine)) * kRows;
    long sum = 0;
    for (auto _ : bench)
        for (int row = 0; row < kRows; ++row)
            for (const char* c = kLine; *c != '\0'; ++c)
                if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_DEFAULT) == 0 &&
                    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
                    sum += face->glyph->bitmap.rows;
    benchmark::DoNotOptimize(sum);
    bench.SetItemsProcessed(bench.iterations() * perPage);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeLoadAndRender)->Unit(benchmark::kMillisecond);

void BM_TffontAndAsciiOutlines(benchmark::State& bench) {
    plotlib::LibraryState* s = pageText();
    if (s == nullptr) {
        bench.SkipWithError("Liberation Sans not loaded");
        return;
    }
    std::vector<double> x(4096), y(4096);
    std::vector<int> sizes(64);
    for (auto _ : bench) {
        plotlib::tffont(kFont);
        for (int code = 32; code <= 126; ++code) {
            int n = 0, contours = 0, status = 0;
            plotlib::qqttfcnt(*s, code, nullptr, nullptr, 0, n, nullptr, contours, kHeight, 0, status);
            if (status == 0 && n > 0 && n <= 4096 && contours <= 64)
                plotlib::qqttfcnt(*s, code, x.data(), y.data(), n, n, sizes.data(), contours, kHeight, 0, status);
            benchmark::DoNotOptimize(n);
        }
    }
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_TffontAndAsciiOutlines)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeNewFaceAndAsciiGlyphs(benchmark::State& bench) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        bench.SkipWithError("FreeType not initialised");
        return;
    }
    for (auto _ : bench) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, kFont, 0, &face) != 0) {
            bench.SkipWithError("no Liberation Sans");
            break;
        }
        FT_Set_Pixel_Sizes(face, 0, kHeight);
        for (int code = 32; code <= 126; ++code) benchmark::DoNotOptimize(FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_NO_HINTING));
        FT_Done_Face(face);
    }
    bench.SetItemsProcessed(bench.iterations());
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeNewFaceAndAsciiGlyphs)->Unit(benchmark::kMicrosecond);

}  // namespace
