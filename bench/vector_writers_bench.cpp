// The vector file writers against PLplot 5.15: one polyline of 1,000,000
// segments, x_i = i / 10^6, y_i = 0.5 + 0.4 sin(0.001 i) cos(0.0173 i),
// across the plotting area, written as PostScript, PDF, SVG and (the raster
// page) PNG from grvini to grvfin. When the peer program
// (bench/peer/plplot_polyline.c, built with libplplot-dev) is there, the run
// ends with the time and size ratios ours / PLplot for each format; the goal
// is at most 1.0 for every ratio (PNG: time only, the pictures differ in
// size).
// Devices this build cannot open yet are left out.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plotlib/core/open_plot.h"
#include "plotlib/core/state.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"

namespace {

constexpr int kSegments = 1000000;

struct Format {
    const char* keyword;  // metafl
    int code;
    const char* file;
    const char* peerDevice;
    double seconds = 0.0;  // ours, best run
    long long bytes = 0;
};

Format formats[] = {
    {"PS", 504, "bench-vector.ps", "ps"},
    {"PDF", 511, "bench-vector.pdf", "pdf"},
    {"SVG", 801, "bench-vector.svg", "svg"},
    // The raster page written as PNG at grvfin, against PLplot's cairo PNG.
    {"PNG", 604, "bench-vector.png", "pngcairo"},
};

const std::vector<double>& curve() {
    static const std::vector<double> xy = [] {
        std::vector<double> v(2 * (kSegments + 1));
        for (int i = 0; i <= kSegments; ++i) {
            v[2 * i] = i / 1e6;
            v[2 * i + 1] = 0.5 + 0.4 * std::sin(0.001 * i) * std::cos(0.0173 * i);
        }
        return v;
    }();
    return xy;
}

long long file_size(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// One plot: the curve over the whole page (y upward), then grvfin.
void write_plot(const Format& f) {
    int count = 0;
    plotlib::qqstslot(1, count);
    plotlib::metafl(f.keyword);
    plotlib::setpag("DA4L");
    plotlib::filmod("DELETE");
    plotlib::setfil(f.file);
    plotlib::grvini();
    plotlib::errmod("PROT", "OFF");
    plotlib::LibraryState& s = *plotlib::qqlevel(1, 3, "bench");
    const double w = s.pageWidthDev, h = s.pageHeightDev;
    const std::vector<double>& xy = curve();
    plotlib::qqmove(s, xy[0] * w, (1.0 - xy[1]) * h);
    for (int i = 1; i <= kSegments; ++i) plotlib::qqdraw(s, xy[2 * i] * w, (1.0 - xy[2 * i + 1]) * h);
    plotlib::grvfin();
}

void BM_VectorPolyline(benchmark::State& state, Format* f) {
    if (!plotlib::qqdevok(f->code)) {
        state.SkipWithError("device not built yet");
        return;
    }
    curve();
    double best = 1e300;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        write_plot(*f);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (t < best) best = t;
        state.SetIterationTime(t);
    }
    f->seconds = best;
    f->bytes = file_size(f->file);
    state.counters["bytes"] = static_cast<double>(f->bytes);
    state.SetItemsProcessed(state.iterations() * kSegments);
}

BENCHMARK_CAPTURE(BM_VectorPolyline, ps, &formats[0])->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_VectorPolyline, pdf, &formats[1])->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_VectorPolyline, svg, &formats[2])->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_VectorPolyline, png, &formats[3])->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Runs the peer for one device (best of three) and prints the ratios.
void print_ratios() {
#ifdef KAVRO_PLPLOT_PEER
    std::printf("\nours / PLplot (one polyline of %d segments)\n", kSegments);
    for (const Format& f : formats) {
        if (f.seconds <= 0.0) continue;
        double peerSeconds = 1e300;
        long long peerBytes = -1;
        for (int run = 0; run < 3; ++run) {
            const std::string command = std::string(KAVRO_PLPLOT_PEER) + " " + f.peerDevice + " bench-peer." +
                                        f.peerDevice + " 2>/dev/null";
            std::FILE* pipe = popen(command.c_str(), "r");
            if (pipe == nullptr) break;
            char device[16];
            double seconds = 0.0;
            long long bytes = 0;
            const int got = std::fscanf(pipe, "%15s %lf %lld", device, &seconds, &bytes);
            pclose(pipe);
            if (got != 3) break;
            if (seconds < peerSeconds) peerSeconds = seconds;
            peerBytes = bytes;
        }
        if (peerBytes <= 0) {
            std::printf("%-4s PLplot device did not run\n", f.keyword);
            continue;
        }
        std::printf("%-4s time %.3f s / %.3f s = %.2f   size %lld / %lld bytes = %.2f\n", f.keyword, f.seconds,
                    peerSeconds, f.seconds / peerSeconds, f.bytes, peerBytes,
                    static_cast<double>(f.bytes) / static_cast<double>(peerBytes));
        std::remove((std::string("bench-peer.") + f.peerDevice).c_str());
    }
#else
    std::printf("\nPLplot peer not built (libplplot-dev missing): no ratios\n");
#endif
    for (const Format& f : formats) std::remove(f.file);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_ratios();
    return 0;
}
