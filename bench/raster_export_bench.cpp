// PNG export of an 853 x 603 page against its floor: zlib's default-level
// deflate of the same filtered bytes alone (goal: rpng within 1.3x). The
// indexed page is written with its own colour table; the true-colour page
// (the PPM device's) goes through the octree quantiser first.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/raster_export.h"
#include "plotlib/gravex.h"

namespace {

// The exported region in pixels; the same constants size the readout buffer and the export
// picture, while the drawing coordinates below reach 2700 x 1900.
constexpr int kWidth = 853;
constexpr int kHeight = 603;

// A plot-like page: a frame, a grid, curves in several colours and text.
void openPage(const char* device) {
    plotlib::metafl(device);
    plotlib::window(0, 0, kWidth, kHeight);
    plotlib::filmod("DELETE");
    plotlib::errmod("PROTOCOL", "OFF");
    plotlib::grvini();
    plotlib::setvlt("RAIN");
    // Eleven lines each way; at i = 10 they end at x = 200 + 2500 = 2700 and y = 200 + 1700 =
    // 1900, the grid's far edges.
    for (int i = 0; i <= 10; ++i) {
        plotlib::line(200 + 250 * i, 200, 200 + 250 * i, 1900);
        plotlib::line(200, 200 + 170 * i, 2700, 200 + 170 * i);
    }
    const char* colours[] = {"RED", "GREEN", "BLUE", "YELLOW", "CYAN", "MAGENTA", "ORANGE"};
    // Seven curves of widths 3, 5, … 15, each built from 250 segments 10 units long from x = 200
    // to x = 2700.
    for (int c = 0; c < 7; ++c) {
        plotlib::color(colours[c]);
        plotlib::linwid(3 + 2 * c);
        for (int k = 0; k < 250; ++k) {
            const double x0 = 200 + 10.0 * k, x1 = x0 + 10.0;
            // The sin·cos product stays within [-1, 1], so for c = 0 the curve stays between 450
            // and 1650, and for c = 6 the amplitude shrinks to 180; every curve stays inside the
            // grid.
            auto y = [&](double x) { return 1050 + (600 - 70 * c) * std::sin(0.004 * x + c) * std::cos(0.0013 * x * (c + 1)); };
            plotlib::line(static_cast<int>(x0), static_cast<int>(y(x0)), static_cast<int>(x1), static_cast<int>(y(x1)));
        }
    }
    plotlib::linwid(1);
    plotlib::color("WHITE");
    plotlib::height(40);
    plotlib::messag("Reverse recovery of the diode, i in A over t in us", 300, 120);
    // Flushes the line still held, so that its pixels are on the page before rpng or qqimgrow read
    // it.
    plotlib::qqflush(*plotlib::qqthrst());
}

// The filtered bytes of the page as the PNG writer compresses them.
std::vector<uint8_t> filteredIndices() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    plotlib::LibraryState& state = *plotlib::qqthrst();
    // Reads one byte per pixel of the whole region, starting at the origin.
    plotlib::qqimgrow(state, state.deviceCode, pixels.data(), 0, 0, kWidth, kHeight, 0);
    std::vector<uint8_t> filtered;
    filtered.reserve(static_cast<size_t>(kHeight) * (kWidth + 1));
    for (int r = 0; r < kHeight; ++r) {
        // Each row starts with PNG filter type 0 (none), so the buffer is 603 × 854 = 514,962
        // bytes, as the writer would deflate it.
        filtered.push_back(0);
        filtered.insert(filtered.end(), pixels.begin() + static_cast<long>(r) * kWidth,
                        pixels.begin() + static_cast<long>(r + 1) * kWidth);
    }
    return filtered;
}

void deflateFloor(benchmark::State& st, const std::vector<uint8_t>& data) {
    // With compressBound as the output size, one Z_FINISH call completes the stream without
    // refilling the output.
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(data.size())));
    for (auto _ : st) {
        // A fresh stream each iteration counts the setup and teardown that a writer pays once per
        // file.
        z_stream z{};
        deflateInit(&z, Z_DEFAULT_COMPRESSION);
        z.next_in = const_cast<Bytef*>(data.data());
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        deflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_RpngIndexedPage(benchmark::State& st) {
    // The page is drawn once outside the timing; each iteration writes the same file anew.
    openPage("VIRT");
    for (auto _ : st) plotlib::rpng("bench-indexed.png");
    plotlib::grvfin();
    std::remove("bench-indexed.png");
}
BENCHMARK(BM_RpngIndexedPage)->Unit(benchmark::kMillisecond);

void BM_DeflateFloorIndexedPage(benchmark::State& st) {
    openPage("VIRT");
    // The bytes are taken before grvfin, while the page still exists; only the deflate is timed.
    const std::vector<uint8_t> data = filteredIndices();
    plotlib::grvfin();
    deflateFloor(st, data);
}
BENCHMARK(BM_DeflateFloorIndexedPage)->Unit(benchmark::kMillisecond);

void BM_RpngTrueColourPage(benchmark::State& st) {
    openPage("PPM");
    for (auto _ : st) plotlib::rpng("bench-true.png");
    plotlib::grvfin();
    std::remove("bench-true.png");
    // gravex.ppm is removed along with the PNG.
    std::remove("gravex.ppm");
}
BENCHMARK(BM_RpngTrueColourPage)->Unit(benchmark::kMillisecond);

// The floor of the true-colour page: the quantised indices compressed alone.
void BM_DeflateFloorTrueColourPage(benchmark::State& st) {
    openPage("PPM");
    plotlib::LibraryState& state = *plotlib::qqthrst();
    const plotlib::ExportPicture picture = plotlib::exportPictureOf(state, 0, 0, kWidth, kHeight);
    plotlib::PalettePixels pixels;
    // Yields the quantised palette indices that the true-colour PNG is built from.
    if (!plotlib::readPalettePixels(state, picture, pixels)) st.SkipWithError("no memory");
    std::vector<uint8_t> filtered;
    // The same filter-0 row prefix as in filteredIndices, here over the quantised indices.
    for (int r = 0; r < kHeight; ++r) {
        filtered.push_back(0);
        filtered.insert(filtered.end(), pixels.indices + static_cast<long>(r) * kWidth,
                        pixels.indices + static_cast<long>(r + 1) * kWidth);
    }
    plotlib::grvfin();
    std::remove("gravex.ppm");
    deflateFloor(st, filtered);
}
BENCHMARK(BM_DeflateFloorTrueColourPage)->Unit(benchmark::kMillisecond);

}  // namespace
