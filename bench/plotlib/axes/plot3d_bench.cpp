// The 3-D output routines against their goals:
// - triang of 10^5 random points within 30 times the time of qdelaunay
//   (qhull-bin) on the same points, run as a peer beside it; 10^4 points
//   within 100 ms;
// - collecting the 10^5 triangles of a shared grid for PLY within 0.2 s
//   (writing the file is measured too);
// - depth sort and output of 10^5 small triangles (about 100 pixels each)
//   on the raster page within 50 ms;
// - qqidxsrt of 10^6 doubles within 2 times std::sort on the same key.
// The run ends with each measurement against its goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "plotlib/axes/depth_sort.h"
#include "plotlib/axes/ply_output.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Best times of the runs, for the summary.
double bestTriang1e4 = 1e300, bestTriang1e5 = 1e300, bestPlyCollect = 1e300, bestPlyWrite = 1e300;
double bestDepth[3] = {1e300, 1e300, 1e300};
double bestIdxsrt = 1e300, bestStdSort = 1e300;

struct Points {
    std::vector<double> x, y;
};

const Points& randomPoints(int n) {
    static Points small, large;
    Points& p = n <= 10000 ? small : large;
    if (static_cast<int>(p.x.size()) != n) {
        std::mt19937_64 rng(12345);
        std::uniform_real_distribution<double> u(0.0, 1000.0);
        p.x.resize(static_cast<size_t>(n));
        p.y.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            p.x[static_cast<size_t>(k)] = u(rng);
            p.y[static_cast<size_t>(k)] = u(rng);
        }
    }
    return p;
}

void BM_Triang(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    const Points& p = randomPoints(n);
    std::vector<int> i1(2 * static_cast<size_t>(n) + 1), i2(i1.size()), i3(i1.size());
    int triangles = 0;
    for (auto _ : st) {
        const auto t0 = Clock::now();
        triangles = plotlib::triang(p.x.data(), p.y.data(), n, i1.data(), i2.data(), i3.data(), 2 * n + 1);
        const double s = seconds(t0, Clock::now());
        st.SetIterationTime(s);
        double& best = n <= 10000 ? bestTriang1e4 : bestTriang1e5;
        best = std::min(best, s);
    }
    st.counters["triangles"] = triangles;
}
BENCHMARK(BM_Triang)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A grid of 224 x 224 cells, two triangles each (100352), with a colour by
// height: every inner vertex is shared by six triangles.
void BM_PlyCollectGrid(benchmark::State& st) {
    constexpr int cells = 224;
    plotlib::LibraryState& s = *plotlib::qqlevel(0, 3, "bench");
    for (auto _ : st) {
        const auto t0 = Clock::now();
        int result = 0;
        double x[3], y[3], z[3], r[3], g[3], b[3];
        auto corner = [&](int k, int i, int j) {
            x[k] = i * 0.01;
            y[k] = j * 0.01;
            z[k] = std::sin(i * 0.05) * std::cos(j * 0.07);
            r[k] = std::floor((z[k] + 1.0) * 8.0) / 16.0;
            g[k] = 0.5;
            b[k] = 1.0 - r[k];
        };
        for (int i = 0; i < cells; ++i) {
            for (int j = 0; j < cells; ++j) {
                corner(0, i, j);
                corner(1, i + 1, j);
                corner(2, i + 1, j + 1);
                plotlib::qqplyadd(s, x, y, z, r, g, b, 3, result);
                corner(1, i + 1, j + 1);
                corner(2, i, j + 1);
                plotlib::qqplyadd(s, x, y, z, r, g, b, 3, result);
            }
        }
        const auto t1 = Clock::now();
        plotlib::qqplywrt(s, "bench-grid.ply", "grid", 0, result);
        const auto t2 = Clock::now();
        st.SetIterationTime(seconds(t0, t1));
        bestPlyCollect = std::min(bestPlyCollect, seconds(t0, t1));
        bestPlyWrite = std::min(bestPlyWrite, seconds(t1, t2));
    }
    std::remove("bench-grid.ply");
}
BENCHMARK(BM_PlyCollectGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// 10^5 right triangles with legs of 14 pixels on the raster page, at random
// places and depths, collected, sorted and filled back to front. Pages and
// colours: 0 the indexed page with table indices, 1 the indexed page with
// explicit colours (each one looked up in the table), 2 the true-colour page
// with explicit colours; with explicit colours the current colour is one
// too, as after setrgb.
constexpr const char* kDepthCases[] = {"indexed page, table indices", "indexed page, explicit colours",
                                       "true-colour page, explicit colours"};

void BM_DepthSortOutput(benchmark::State& st) {
    const int which = static_cast<int>(st.range(0));
    const bool trueColour = which == 2, explicitColours = which != 0;
    plotlib::metafl(trueColour ? "PPM" : "VIRT");
    plotlib::setfil("bench-depth.ppm");
    plotlib::filmod("DELETE");
    plotlib::grvini();
    plotlib::LibraryState* found = plotlib::qqthrst();
    if (found == nullptr || found->level < 1) {
        st.SkipWithError("the raster page did not open");
        return;
    }
    plotlib::errmod("PROTOCOL", "OFF");
    plotlib::LibraryState& s = *found;
    if (explicitColours) plotlib::setrgb(0.3, 0.6, 0.9);
    const double leg = 14.0 / (s.deviceScale > 0 ? s.deviceScale : 1.0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ux(0.0, s.pageWidth - leg), uy(0.0, s.pageHeight - leg), ud(0, 1);
    struct Tri {
        double x[3], y[3], depth;
        int colour;
    };
    std::vector<Tri> tris(100000);
    for (size_t k = 0; k < tris.size(); ++k) {
        const double x0 = ux(rng), y0 = uy(rng);
        // Explicit colours: 250 shades as a lit surface has them.
        const int shade = static_cast<int>(k % 250);
        const int colour = explicitColours ? (1 << 24) | (shade << 16) | ((255 - shade) << 8) | (shade / 2) : shade;
        tris[k] = Tri{{x0, x0 + leg, x0}, {y0, y0, y0 + leg}, ud(rng), colour};
    }
    for (auto _ : st) {
        const auto t0 = Clock::now();
        int result = 0;
        plotlib::qqdepout(s, 0, 0, result);
        for (const Tri& t : tris) plotlib::qqsrtadd(s, t.x, t.y, 3, t.depth, t.colour, 0, result);
        plotlib::qqdepout(s, 1, 0, result);
        const double sec = seconds(t0, Clock::now());
        st.SetIterationTime(sec);
        bestDepth[which] = std::min(bestDepth[which], sec);
    }
    plotlib::grvfin();
    std::remove("bench-depth.ppm");
}
BENCHMARK(BM_DepthSortOutput)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

const std::vector<double>& sortValues() {
    static const std::vector<double> v = [] {
        std::mt19937_64 rng(99);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::vector<double> values(1000000);
        // A few repeated values so that the index part of the key counts.
        for (size_t k = 0; k < values.size(); ++k) values[k] = k % 16 == 0 ? 0.5 : u(rng);
        return values;
    }();
    return v;
}

void BM_Idxsrt(benchmark::State& st) {
    const std::vector<double>& v = sortValues();
    std::vector<int> idx(v.size());
    for (auto _ : st) {
        for (size_t k = 0; k < idx.size(); ++k) idx[k] = static_cast<int>(k);
        const auto t0 = Clock::now();
        plotlib::qqidxsrt(v.data(), idx.data(), static_cast<int>(idx.size()));
        const double sec = seconds(t0, Clock::now());
        st.SetIterationTime(sec);
        bestIdxsrt = std::min(bestIdxsrt, sec);
    }
}
BENCHMARK(BM_Idxsrt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StdSortSameKey(benchmark::State& st) {
    const std::vector<double>& v = sortValues();
    std::vector<int> idx(v.size());
    for (auto _ : st) {
        for (size_t k = 0; k < idx.size(); ++k) idx[k] = static_cast<int>(k);
        const auto t0 = Clock::now();
        std::sort(idx.begin(), idx.end(), [&v](int a, int b) { return v[a] < v[b] || (v[a] == v[b] && a > b); });
        const double sec = seconds(t0, Clock::now());
        st.SetIterationTime(sec);
        bestStdSort = std::min(bestStdSort, sec);
    }
}
BENCHMARK(BM_StdSortSameKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// qdelaunay on the same 10^5 points (best of three whole runs: reading the
// points, triangulating, writing the triangles), or a negative time when it
// is not installed.
double qdelaunaySeconds() {
    if (std::system("command -v qdelaunay >/dev/null 2>&1") != 0) return -1.0;
    const Points& p = randomPoints(100000);
    const char* in = "bench-points.txt";
    std::FILE* f = std::fopen(in, "w");
    if (f == nullptr) return -1.0;
    std::fprintf(f, "2\n%zu\n", p.x.size());
    for (size_t k = 0; k < p.x.size(); ++k) std::fprintf(f, "%.17g %.17g\n", p.x[k], p.y[k]);
    std::fclose(f);
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        if (std::system("qdelaunay Qt i < bench-points.txt > /dev/null") != 0) {
            best = -1.0;
            break;
        }
        best = std::min(best, seconds(t0, Clock::now()));
    }
    std::remove(in);
    return best;
}

void line(const char* what, double value, const char* unit, double goal, bool below) {
    std::printf("%-44s %10.3f %-3s goal %s %.3f: %s\n", what, value, unit, below ? "<=" : ">=", goal,
                value <= goal ? "met" : "NOT met");
}

void summary() {
    std::printf("\n3-D output against the goals\n");
    if (bestTriang1e4 < 1e300) line("triang 10^4 points", bestTriang1e4 * 1e3, "ms", 100.0, true);
    const double peer = qdelaunaySeconds();
    if (bestTriang1e5 < 1e300) {
        if (peer > 0) {
            std::printf("triang 10^5 points %.3f s, qdelaunay %.3f s\n", bestTriang1e5, peer);
            line("triang 10^5 / qdelaunay", bestTriang1e5 / peer, "x", 30.0, true);
        } else {
            std::printf("triang 10^5 points %.3f s; qdelaunay (qhull-bin) not installed: no ratio\n", bestTriang1e5);
        }
    }
    if (bestPlyCollect < 1e300) {
        line("PLY: collect 10^5 grid triangles", bestPlyCollect, "s", 0.2, true);
        std::printf("PLY: writing the file %.3f s\n", bestPlyWrite);
    }
    for (int k = 0; k < 3; ++k) {
        if (bestDepth[k] >= 1e300) continue;
        std::printf("depth sort + output of 10^5 triangles, %s\n", kDepthCases[k]);
        line("  depth sort + output", bestDepth[k] * 1e3, "ms", 50.0, true);
    }
    if (bestIdxsrt < 1e300 && bestStdSort < 1e300) {
        std::printf("qqidxsrt 10^6 %.1f ms, std::sort %.1f ms\n", bestIdxsrt * 1e3, bestStdSort * 1e3);
        line("qqidxsrt / std::sort", bestIdxsrt / bestStdSort, "x", 2.0, true);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}
