// The vector file writers against PLplot 5.15: one polyline of 1,000,000
// segments, x_i = i / 10^6, y_i = 0.5 + 0.4 sin(0.001 i) cos(0.0173 i),
// across the plotting area, written as PostScript, PDF, SVG and (the raster
// page) PNG from grvini to grvfin; and a whole plot as PDF: an axis system
// with number labels, ten curves of 100,000 points and three texts (metafl,
// setpag, grvini, graf, curve, messag, endgrf, grvfin). When the peer
// programs (bench/peer/plplot_polyline.c and bench/peer/plplot_plot.c, built
// with libplplot-dev) are there, the run ends with the time and size ratios
// ours / PLplot for each case; the goal is at most 1.0 for every ratio (PNG:
// time only, the pictures differ in size), and at most 0.8 for the time of
// both PDF cases.
// Devices this build cannot open yet are left out.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"
#include "plotlib/life/open_plot.h"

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

// The whole plot: ten curves of kPlotPoints points over x in 0..10,
// y_k = 0.9 sin(0.2 pi (k + 1) x + 0.3 k) (0.8 + 0.2 cos(0.0173 i)) in -1..1.
constexpr int kPlotCurves = 10;
constexpr int kPlotPoints = 100000;
const char* const kPlotFile = "bench-plot.pdf";
double plotSeconds = 0.0;  // best run
long long plotBytes = 0;

const std::vector<double>& plot_x() {
    static const std::vector<double> x = [] {
        std::vector<double> v(kPlotPoints);
        for (int i = 0; i < kPlotPoints; ++i) v[i] = 10.0 * i / (kPlotPoints - 1);
        return v;
    }();
    return x;
}

const std::vector<double>& plot_y(int k) {
    static const std::vector<std::vector<double>> ys = [] {
        const double pi = 3.14159265358979323846;
        std::vector<std::vector<double>> all(kPlotCurves, std::vector<double>(kPlotPoints));
        for (int c = 0; c < kPlotCurves; ++c) {
            for (int i = 0; i < kPlotPoints; ++i) {
                const double x = 10.0 * i / (kPlotPoints - 1);
                all[c][i] = 0.9 * std::sin(0.2 * pi * (c + 1) * x + 0.3 * c) * (0.8 + 0.2 * std::cos(0.0173 * i));
            }
        }
        return all;
    }();
    return ys[k];
}

// One plot as a program of its own writes it: from a fresh library record.
void write_whole_plot() {
    int count = 0;
    plotlib::qqstslot(1, count);
    plotlib::metafl("PDF");
    plotlib::setpag("DA4L");
    plotlib::filmod("DELETE");
    plotlib::setfil(kPlotFile);
    plotlib::grvini();
    plotlib::errmod("PROT", "OFF");
    plotlib::graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5);
    const std::vector<double>& x = plot_x();
    for (int k = 0; k < kPlotCurves; ++k) plotlib::curve(x.data(), plot_y(k).data(), kPlotPoints);
    plotlib::messag("Ten curves of 100000 points", 1000, 150);
    plotlib::messag("x", 1500, 2000);
    plotlib::messag("y", 150, 1000);
    plotlib::endgrf();
    plotlib::grvfin();
}

void BM_PdfWholePlot(benchmark::State& state) {
    if (!plotlib::qqdevok(511)) {
        state.SkipWithError("device not built yet");
        return;
    }
    plot_x();
    for (int k = 0; k < kPlotCurves; ++k) plot_y(k);
    double best = 1e300;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        write_whole_plot();
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (t < best) best = t;
        state.SetIterationTime(t);
    }
    plotSeconds = best;
    plotBytes = file_size(kPlotFile);
    state.counters["bytes"] = static_cast<double>(plotBytes);
    state.SetItemsProcessed(state.iterations() * kPlotCurves * kPlotPoints);
}

BENCHMARK(BM_PdfWholePlot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

#if defined(KAVRO_PLPLOT_PEER) && defined(KAVRO_PLPLOT_PLOT_PEER)
// Runs a peer command three times; the best time and the file size it
// printed ("DEVICE SECONDS BYTES"), bytes -1 when it did not run.
void run_peer(const std::string& command, double& peerSeconds, long long& peerBytes) {
    peerSeconds = 1e300;
    peerBytes = -1;
    for (int run = 0; run < 3; ++run) {
        std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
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
}

void print_ratio(const char* label, double seconds, long long bytes, double peerSeconds, long long peerBytes) {
    if (peerBytes <= 0) {
        std::printf("%-9s PLplot device did not run\n", label);
        return;
    }
    std::printf("%-9s time %.3f s / %.3f s = %.2f   size %lld / %lld bytes = %.2f\n", label, seconds, peerSeconds,
                seconds / peerSeconds, bytes, peerBytes, static_cast<double>(bytes) / static_cast<double>(peerBytes));
}
#endif

// Runs the peers (best of three each) and prints the ratios.
void print_ratios() {
#if defined(KAVRO_PLPLOT_PEER) && defined(KAVRO_PLPLOT_PLOT_PEER)
    std::printf("\nours / PLplot (one polyline of %d segments)\n", kSegments);
    for (const Format& f : formats) {
        if (f.seconds <= 0.0) continue;
        const std::string peerFile = std::string("bench-peer.") + f.peerDevice;
        double peerSeconds = 0.0;
        long long peerBytes = -1;
        run_peer(std::string(KAVRO_PLPLOT_PEER) + " " + f.peerDevice + " " + peerFile, peerSeconds, peerBytes);
        print_ratio(f.keyword, f.seconds, f.bytes, peerSeconds, peerBytes);
        std::remove(peerFile.c_str());
    }
    if (plotSeconds > 0.0) {
        std::printf("\nours / PLplot (a whole plot: axes, texts, %d curves of %d points)\n", kPlotCurves,
                    kPlotPoints);
        double peerSeconds = 0.0;
        long long peerBytes = -1;
        run_peer(std::string(KAVRO_PLPLOT_PLOT_PEER) + " bench-peer-plot.pdf", peerSeconds, peerBytes);
        print_ratio("PDF plot", plotSeconds, plotBytes, peerSeconds, peerBytes);
        std::remove("bench-peer-plot.pdf");
    }
#else
    std::printf("\nPLplot peers not built (libplplot-dev missing): no ratios\n");
#endif
    for (const Format& f : formats) std::remove(f.file);
    std::remove(kPlotFile);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_ratios();
    return 0;
}
