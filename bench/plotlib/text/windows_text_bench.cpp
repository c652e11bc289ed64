// Windows-font text on the headless screen window against FreeType alone:
// lines of Arial text drawn with messag (text core, character map, width
// table, the window layer's glyph loading, rendering and blending into the
// window's bitmap) versus FT_Load_Char + FT_Render_Glyph of the same
// characters from the same face at the same pixel size. Goal: the library
// within 2x of FreeType per character (compare items_per_second).
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/window.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/window_table.h"

namespace {

const char* const kLine = "The quick brown fox jumps over the lazy dog 0123456789 (x+y)*z/2 = 42";
constexpr int kRows = 20;

// One headless screen plot with Arial at height 36 for the whole run.
plotlib::LibraryState& screenText() {
    static plotlib::LibraryState* state = [] {
        setenv("KAVRO_HEADLESS", "1", 1);
        unsetenv("KAVRO_SCREEN");
        plotlib::metafl("XWIN");
        plotlib::window(0, 0, 1200, 848);
        plotlib::grvini();
        plotlib::LibraryState* s = plotlib::qqthrst();
        if (s == nullptr || s->level == 0) std::abort();
        plotlib::winfnt("Arial");
        plotlib::height(36);
        return s;
    }();
    return *state;
}

// The pixel size the window layer gives the font of the screen: the cell
// height asked for, spread over the face's Windows ascent and descent.
int windowFontPixels(FT_Face face, int cellHeight) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const double cell = os2 != nullptr ? os2->usWinAscent + os2->usWinDescent : face->ascender - face->descender;
    return static_cast<int>(std::lround(cellHeight * static_cast<double>(face->units_per_EM) / cell));
}

void BM_WindowsFontText(benchmark::State& bench) {
    plotlib::LibraryState& s = screenText();
    (void)s;
    const long perPage = static_cast<long>(std::strlen(kLine)) * kRows;
    for (auto _ : bench)
        for (int row = 0; row < kRows; ++row) plotlib::messag(kLine, 20, 60 + row * 100);
    bench.SetItemsProcessed(bench.iterations() * perPage);
}
BENCHMARK(BM_WindowsFontText)->Unit(benchmark::kMillisecond);

void BM_FreeTypeLoadAndRender(benchmark::State& bench) {
    plotlib::LibraryState& s = screenText();
    const plotlib::DriverState* ds = plotlib::driverStateOf(s);
    const int cellHeight = ds != nullptr && ds->windowTable != nullptr ? ds->windowTable->fontHeight : 0;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    const std::string path = std::string(winlayer::fontDirectory()) + "/LiberationSans-Regular.ttf";
    if (cellHeight <= 0 || FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        bench.SkipWithError("no window font or no Liberation Sans");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(windowFontPixels(face, cellHeight)));
    bench.counters["pixels"] = windowFontPixels(face, cellHeight);
    const long perPage = static_cast<long>(std::strlen(kLine)) * kRows;
    long sum = 0;
    for (auto _ : bench) {
        for (int row = 0; row < kRows; ++row) {
            for (const char* c = kLine; *c != '\0'; ++c) {
                if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_DEFAULT) == 0 &&
                    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
                    sum += face->glyph->bitmap.rows;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    bench.SetItemsProcessed(bench.iterations() * perPage);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeLoadAndRender)->Unit(benchmark::kMillisecond);

}  // namespace
