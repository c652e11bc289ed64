// PNG export of an 853 x 603 page against its floor: zlib's default-level
// deflate of the same filtered bytes alone (goal: rpng within 1.3x). The
// indexed page is written with its own colour table; the true-colour page
// (the PPM device's) goes through the octree quantiser first. A page of more
// than 256 colours (a shaded band over the plot) shows the tree's own cost.
//
// After the benchmarks the program measures rpng and its floor alternately,
// keeps the best of each (other work on the machine only slows runs down) and
// prints the ratios; it also checks that the floor compresses to exactly the
// size of the file's image data, i.e. that it measures the same bytes.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/raster_export.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/raster_fills.h"

namespace {

constexpr int kWidth = 853;
constexpr int kHeight = 603;

enum class Page { Indexed, TrueColour, ManyColours };

const char* deviceOf(Page page) { return page == Page::Indexed ? "VIRT" : "PPM"; }

// A plot-like page: a frame, a grid, curves in several colours and text; the
// many-colour page has a shaded band of some thousand colours besides.
void openPage(Page page) {
    plotlib::metafl(deviceOf(page));
    plotlib::window(0, 0, kWidth, kHeight);
    plotlib::filmod("DELETE");
    plotlib::grvini();
    plotlib::errmod("PROTOCOL", "OFF");
    plotlib::setvlt("RAIN");
    for (int i = 0; i <= 10; ++i) {
        plotlib::line(200 + 250 * i, 200, 200 + 250 * i, 1900);
        plotlib::line(200, 200 + 170 * i, 2700, 200 + 170 * i);
    }
    const char* colours[] = {"RED", "GREEN", "BLUE", "YELLOW", "CYAN", "MAGENTA", "ORANGE"};
    for (int c = 0; c < 7; ++c) {
        plotlib::color(colours[c]);
        plotlib::linwid(3 + 2 * c);
        for (int k = 0; k < 250; ++k) {
            const double x0 = 200 + 10.0 * k, x1 = x0 + 10.0;
            auto y = [&](double x) { return 1050 + (600 - 70 * c) * std::sin(0.004 * x + c) * std::cos(0.0013 * x * (c + 1)); };
            plotlib::line(static_cast<int>(x0), static_cast<int>(y(x0)), static_cast<int>(x1), static_cast<int>(y(x1)));
        }
    }
    plotlib::linwid(1);
    plotlib::color("WHITE");
    plotlib::height(40);
    plotlib::messag("Reverse recovery of the diode, i in A over t in us", 300, 120);
    plotlib::LibraryState& state = *plotlib::qqthrst();
    plotlib::qqflush(state);
    if (page == Page::ManyColours) {
        std::vector<uint8_t> row(3 * kWidth);
        for (int y = 450; y < 530; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = static_cast<uint8_t>(x * 255 / kWidth);
                row[3 * x + 1] = static_cast<uint8_t>(4 * (y - 450));
                row[3 * x + 2] = static_cast<uint8_t>(255 - x * 255 / kWidth);
            }
            plotlib::qqvwrow(state, row.data(), 0, y, kWidth, 1);
        }
    }
}

void closePage() {
    plotlib::grvfin();
    std::remove("gravex.ppm");
}

// The bytes the PNG writer compresses: a filter byte 0 before each row of
// palette indices (the page's own, or the quantiser's).
std::vector<uint8_t> filteredBytes() {
    plotlib::LibraryState& state = *plotlib::qqthrst();
    const plotlib::ExportPicture picture = plotlib::exportPictureOf(state, 0, 0, kWidth, kHeight);
    plotlib::PalettePixels pixels;
    std::vector<uint8_t> filtered;
    if (!plotlib::readPalettePixels(state, picture, pixels)) return filtered;
    filtered.reserve(static_cast<size_t>(kHeight) * (kWidth + 1));
    for (int r = 0; r < kHeight; ++r) {
        filtered.push_back(0);
        filtered.insert(filtered.end(), pixels.indices + static_cast<long>(r) * kWidth,
                        pixels.indices + static_cast<long>(r + 1) * kWidth);
    }
    return filtered;
}

// The floor: one default-level deflate of the filtered bytes; returns the
// compressed size.
unsigned long deflateOnce(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const unsigned long size = z.total_out;
    deflateEnd(&z);
    return size;
}

const char* fileOf(Page page) {
    return page == Page::Indexed ? "bench-indexed.png" : page == Page::TrueColour ? "bench-true.png" : "bench-many.png";
}

void BM_Rpng(benchmark::State& st, Page page) {
    openPage(page);
    for (auto _ : st) plotlib::rpng(fileOf(page));
    closePage();
    std::remove(fileOf(page));
}

void BM_DeflateFloor(benchmark::State& st, Page page) {
    openPage(page);
    const std::vector<uint8_t> data = filteredBytes();
    closePage();
    if (data.empty()) {
        st.SkipWithError("no memory");
        return;
    }
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(data.size())));
    for (auto _ : st) {
        deflateOnce(data, out);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK_CAPTURE(BM_Rpng, indexed, Page::Indexed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeflateFloor, indexed, Page::Indexed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rpng, true_colour, Page::TrueColour)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeflateFloor, true_colour, Page::TrueColour)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rpng, many_colours, Page::ManyColours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeflateFloor, many_colours, Page::ManyColours)->Unit(benchmark::kMillisecond);

// The length of the first IDAT chunk of a PNG file (0 when there is none).
unsigned long idatLength(const char* file) {
    std::ifstream in(file, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 8; at + 8 <= png.size();) {
        unsigned long n = 0;
        for (int i = 0; i < 4; ++i) n = n << 8 | static_cast<uint8_t>(png[at + i]);
        if (png.compare(at + 4, 4, "IDAT") == 0) return n;
        at += 12 + n;
    }
    return 0;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void printRatio(const char* name, Page page) {
    constexpr int kRounds = 40;
    openPage(page);
    const std::vector<uint8_t> data = filteredBytes();
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(data.size())));
    double bestRpng = 1e300, bestFloor = 1e300;
    unsigned long floorBytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        plotlib::rpng(fileOf(page));
        bestRpng = std::min(bestRpng, seconds(t0));
        t0 = std::chrono::steady_clock::now();
        floorBytes = deflateOnce(data, out);
        bestFloor = std::min(bestFloor, seconds(t0));
    }
    closePage();
    const unsigned long fileBytes = idatLength(fileOf(page));
    std::printf("%-13s rpng %.3f ms / floor %.3f ms = %.2f (best of %d each, alternating)%s\n", name, 1e3 * bestRpng,
                1e3 * bestFloor, bestRpng / bestFloor, kRounds,
                floorBytes == fileBytes ? "" : "  FLOOR COMPRESSES OTHER BYTES THAN THE FILE");
    std::remove(fileOf(page));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nrpng / zlib default-level deflate of the same filtered bytes (goal <= 1.3)\n");
    printRatio("indexed", Page::Indexed);
    printRatio("true colour", Page::TrueColour);
    printRatio("many colours", Page::ManyColours);
    return 0;
}
