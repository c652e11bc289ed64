// The raster page's bulk paths: erasing and filling a full 1920 x 1080 RGBA
// page against memset of the same 8,294,400 bytes (goal: within 1.5x), and
// thin lines in pixels per second on one core (goal: at least 250 million),
// on RGBA and indexed pages, given as whole polylines and point by point
// through the point buffer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/raster/raster_page.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class Page {
public:
    // colourMode 1 RGBA, 0 indexed; background 2 white.
    Page(int colourMode, int background) : state_(new plotlib::LibraryState{}) {
        int w = kWidth, h = kHeight, status = -1;
        plotlib::qqvopen(*state_, 2969, 2099, w, h, 1, background, colourMode, status);
        if (status != 0) std::abort();
        std::vector<int32_t> table(256);
        for (int i = 0; i < 256; ++i) table[i] = i * 65536 + (255 - i) * 256 + i / 2;
        plotlib::qqvvlt(*state_, 1, table.data());
        plotlib::qqvclr(*state_, 77);
    }
    ~Page() {
        plotlib::qqvfree(*state_);
        plotlib::freeDriverState(plotlib::driverStateOf(*state_));
        delete state_;
    }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    plotlib::LibraryState& state() { return *state_; }
    plotlib::DriverState& ds() { return *plotlib::driverStateOf(*state_); }

private:
    plotlib::LibraryState* state_;
};

void BM_MemsetFullPage(benchmark::State& st) {
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * 4;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[bytes]);
    std::memset(buffer.get(), 0, bytes);  // mapped before timing, as the page is
    const int value = static_cast<int>(st.range(0));
    for (auto _ : st) {
        std::memset(buffer.get(), value, bytes);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemsetFullPage)->Arg(0)->Arg(255)->ArgName("byte");

// Erase of an RGBA page: white (255, 255, 255, 0 per pixel) and black.
void BM_QqveraseRgba(benchmark::State& st) {
    Page page(1, st.range(0) != 0 ? 2 : 0);
    for (auto _ : st) {
        plotlib::qqverase(page.state());
        benchmark::DoNotOptimize(page.ds().pixelBits);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_QqveraseRgba)->Arg(1)->Arg(0)->ArgName("white");

// A full-page rectangle on an RGBA page, an explicit colour.
void BM_QqvrectFullPageRgba(benchmark::State& st) {
    Page page(1, 2);
    for (auto _ : st) {
        plotlib::qqvrect(page.state(), 0, 0, kWidth - 1, kHeight - 1, 0x01336699);
        benchmark::DoNotOptimize(page.ds().pixelBits);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_QqvrectFullPageRgba);

// Random polylines of 100 points inside the page (no horizontal or vertical
// segments, so every segment takes the Bresenham walk).
struct Polylines {
    std::vector<std::vector<int>> xs, ys;
    int64_t pixels = 0;
    explicit Polylines(int count) {
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> rx(0, kWidth - 1), ry(0, kHeight - 1);
        for (int p = 0; p < count; ++p) {
            std::vector<int> x(plotlib::kRasterPoints), y(plotlib::kRasterPoints);
            for (int i = 0; i < plotlib::kRasterPoints; ++i) {
                do {
                    x[i] = rx(random);
                    y[i] = ry(random);
                } while (i > 0 && (x[i] == x[i - 1] || y[i] == y[i - 1]));
                if (i > 0) pixels += std::max(std::abs(x[i] - x[i - 1]), std::abs(y[i] - y[i - 1])) + 1;
            }
            xs.push_back(std::move(x));
            ys.push_back(std::move(y));
        }
    }
};

void BM_ThinLinesPolyline(benchmark::State& st) {
    Page page(static_cast<int>(st.range(0)), 0);
    const Polylines lines(64);
    for (auto _ : st) {
        for (size_t p = 0; p < lines.xs.size(); ++p)
            plotlib::qqvpline(page.ds(), lines.xs[p].data(), lines.ys[p].data(), plotlib::kRasterPoints);
        benchmark::ClobberMemory();
    }
    st.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(lines.pixels) * static_cast<double>(st.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThinLinesPolyline)->Arg(1)->Arg(0)->ArgName("rgba");

// The same lines point by point: a move, then draws through the buffer.
void BM_ThinLinesPointBuffer(benchmark::State& st) {
    Page page(static_cast<int>(st.range(0)), 0);
    const Polylines lines(64);
    for (auto _ : st) {
        for (size_t p = 0; p < lines.xs.size(); ++p) {
            plotlib::qqvline(page.state(), lines.xs[p][0], lines.ys[p][0], 3);
            for (int i = 1; i < plotlib::kRasterPoints; ++i)
                plotlib::qqvline(page.state(), lines.xs[p][i], lines.ys[p][i], 2);
        }
        plotlib::qqvline(page.state(), 0, 0, 999);
        benchmark::ClobberMemory();
    }
    st.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(lines.pixels) * static_cast<double>(st.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThinLinesPointBuffer)->Arg(1)->Arg(0)->ArgName("rgba");

}  // namespace
