// The 3-D viewer: resampling a 500 x 500 surface onto 500 x 500 equidistant
// points (goal: within 50 ms), reading a 500 x 500 plot file (goal: within
// twice a plain strtod loop over the same values), and a hidden-line picture
// of a 500 x 500 grid, headless, PNG included (goal: within 1.0 s).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/edit_format.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "viewer3d/survix_plots.h"
#include "viewer3d/survix_state.h"

namespace {

namespace fs = std::filesystem;

constexpr int N = 500;

// An uneven mesh: x and t spacing growing along each axis.
void fill_uneven() {
    survix::CB3D.NX = N;
    survix::CB3D.NY = N;
    double x = 0.0, t = 0.0;
    for (int i = 1; i <= N; ++i) {
        survix::CB3D.X(i) = x;
        survix::CB3D.T(i) = t;
        x += 1e-4 * (1.0 + 0.01 * i);
        t += 1e-8 * (1.0 + 0.02 * (i % 17));
    }
    for (int k = 0; k < N * N; ++k) survix::Z1[k] = std::sin(k * 1e-3);
}

void BM_IntequUneven500(benchmark::State& state) {
    fill_uneven();
    for (auto _ : state) {
        survix::INTEQU(survix::Z1, survix::XEQ, survix::TEQ, survix::ZW, 0, N, N);
        benchmark::DoNotOptimize(survix::Z1[N * N - 1]);
    }
}
BENCHMARK(BM_IntequUneven500)->Unit(benchmark::kMillisecond);

// A drive C with one 500 x 500 plot file 09 for the reading benchmarks.
struct Drive {
    std::string root;
    std::string file;
    Drive() {
        root = (fs::temp_directory_path() / ("kavro-survix-bench-" + std::to_string(::getpid()))).string();
        fs::create_directories(fs::path(root) / "Kavro_win" / "Kavro_plot");
        ::setenv("KAVRO_DRIVE_C", root.c_str(), 1);
        std::string out = platform::format_records("(2I4)", {N, N}).front() + "\r\n";
        std::vector<platform::FmtItem> x, t, z;
        for (int i = 0; i < N; ++i) x.emplace_back(2e-5 * (i + 1));
        for (int j = 0; j < N; ++j) t.emplace_back(1e-8 * j);
        for (int k = 0; k < N * N; ++k) z.emplace_back(1e14 * (1.0 + std::sin(k * 1e-3)));
        for (const auto* block : {&x, &t, &z})
            for (const auto& r : platform::format_records("(9(1PE14.7))", *block)) out += r + "\r\n";
        out += "Electron concentration (cm**-3)\r\n comment 1\r\n comment 2\r\n";
        file = out;
        std::ofstream(fs::path(root) / "Kavro_win" / "Kavro_plot" / "SURVIX09.PLT", std::ios::binary) << out;
    }
    ~Drive() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Drive& drive() {
    static Drive d;
    return d;
}

void BM_ReadPlotFile500(benchmark::State& state) {
    drive();
    std::ostringstream screen;
    for (auto _ : state) {
        std::istringstream keyboard("09\n");
        platform::redirect_console(&keyboard, &screen);
        std::int32_t vidcon = 0, vidcur = 0;
        survix::RDPLT3(survix::Z1, survix::Z2, survix::Z3, platform::FText<6>("SURVIX"), platform::FText<4>(".PLT"),
                       survix::Text24("C:\\Kavro_win\\Kavro_plot\\"), 0, vidcon, vidcur, survix::CB3D.FEXIST);
        platform::redirect_console(nullptr, nullptr);
        screen.str("");
        benchmark::DoNotOptimize(survix::Z1[N * N - 1]);
    }
}
BENCHMARK(BM_ReadPlotFile500)->Unit(benchmark::kMillisecond);

// The yardstick: the file read into memory and every 14-column field of its
// value records turned into a double by strtod.
void BM_PlainStrtodLoop500(benchmark::State& state) {
    const fs::path path = fs::path(drive().root) / "Kavro_win" / "Kavro_plot" / "SURVIX09.PLT";
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        std::getline(in, line);
        double sum = 0.0;
        int k = 0;
        while (k < 2 * N + N * N && std::getline(in, line)) {
            char field[15];
            for (std::size_t p = 0; p + 14 <= line.size() && k < 2 * N + N * N; p += 14, ++k) {
                line.copy(field, 14, p);
                field[14] = '\0';
                sum += std::strtod(field, nullptr);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainStrtodLoop500)->Unit(benchmark::kMillisecond);

// A whole hidden-line picture of a 500 x 500 grid (about 499,000 segments):
// window, frame, surface, annotation, axis box and the PNG file.
void BM_HiddenLinePicture500(benchmark::State& state) {
    drive();
    ::setenv("KAVRO_HEADLESS", "1", 1);
    std::istringstream keyboard("");
    std::ostringstream screen;
    platform::redirect_console(&keyboard, &screen);
    survix::CB3DRecord& s = survix::CB3D;
    for (auto _ : state) {
        state.PauseTiming();
        // The picture reorders X and T for its octant: a fresh grid each time.
        s.NX = N;
        s.NY = N;
        for (int i = 1; i <= N; ++i) {
            s.X(i) = -1.0 + 2.0 * (i - 1) / (N - 1);
            s.T(i) = -1.0 + 2.0 * (i - 1) / (N - 1);
        }
        for (int i = 1; i <= N; ++i) {
            for (int j = 1; j <= N; ++j) {
                survix::Z1[survix::zidx(i, j, N)] = 0.5 + 0.4 * std::sin(0.03 * i) * std::cos(0.02 * j);
            }
        }
        s.XMIN = 0.0, s.XMAX = 0.0244, s.TMIN = 0.0, s.TMAX = 2e-6, s.ZMIN = 0.0, s.ZMAX = 1.0;
        s.TXT1 = std::string(54, ' ') + "12.12.2026 t=22:07";
        s.FILNUM = "09";
        survix::view_record(45.0, 60.0, 200.0, 1.65);
        double alpha = 45.0, beta = 60.0, per = 200.0;
        std::int32_t hidden = 1, linx = 1, lint = 1, pagew = 0, pageh = 0;
        survix::Text7 col1("BLACK  "), col2("RED    ");
        state.ResumeTiming();
        survix::PLTSRF(survix::Z1, alpha, beta, per, hidden, linx, lint, survix::Text24("C:\\Kavro_win\\Kavro_plot\\"),
                       col1, col2, pagew, pageh);
        screen.str("");
    }
    platform::redirect_console(nullptr, nullptr);
}
BENCHMARK(BM_HiddenLinePicture500)->Unit(benchmark::kMillisecond);

}  // namespace
