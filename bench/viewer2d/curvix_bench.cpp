// The 2-D viewer: reading one plot file of 25000 points against a plain
// strtod loop over the same fields (goal: within 2x), and a whole headless
// run on 8 files of 25000 points each: reading, 199,992 segments, axes, PNG
// and data file (goal: within 0.5 s on one core).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/edit_format.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "viewer2d/curvix_state.h"

namespace {

namespace fs = std::filesystem;

// POINTS sizes every file: each of the 8 files holds POINTS times and POINTS values, so the strtod
// reference reads 2 * POINTS = 50000 fields.
constexpr int POINTS = 25000;

// Discards all output while keeping the stream good: overflow returns not_eof(c) rather than eof,
// and xsputn reports all n bytes as written.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

NullBuffer null_buffer;
// The console sink for the benchmarks; it and null_buffer live at namespace scope, so they outlive
// every redirect_console call that points at them.
std::ostream null_screen(&null_buffer);

// A drive C with the 8 plot files, made once.
struct Drive {
    std::string root;
    std::string file01;
    Drive() {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable
        // NUL-terminated buffer; if no directory can be made, the whole run aborts.
        std::string pattern = (fs::temp_directory_path() / "kavro-bench-curvix-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) == nullptr) std::abort();
        root = buf.data();
        const fs::path plot = fs::path(root) / "Kavro_win" / "Kavro_plot";
        fs::create_directories(plot);
        ::setenv("KAVRO_DRIVE_C", root.c_str(), 1);
        ::setenv("KAVRO_HEADLESS", "1", 1);
        ::unsetenv("KAVRO_WINDOW_DUMP");
        const char* headers[8] = {"IDI (A)", "PDIO (W)", "UDIO (V)", "IL (A)", "UC (V)", "UL (V)", "IG (A)", "UG (V)"};
        for (int nn = 1; nn <= 8; ++nn) {
            std::vector<platform::FmtItem> t, v;
            for (int k = 0; k < POINTS; ++k) {
                t.emplace_back(k * 1e-10);
                // File nn has amplitude 100 * nn and frequency nn, e.g. nn = 2 gives 200 sin(0.002
                // k) - 20.
                v.emplace_back(100.0 * nn * std::sin(k * 1e-3 * nn) - 20.0);
            }
            // Layout: the count in I5, then times, then values, 9 fields of 14 columns per record,
            // every record ending in CRLF; 25000 fields make 2777 full records plus one of 7.
            std::string out = platform::format_records("(I5)", {POINTS}).front() + "\r\n";
            for (const auto& r : platform::format_records("(9(1PE14.7))", t)) out += r + "\r\n";
            for (const auto& r : platform::format_records("(9(1PE14.7))", v)) out += r + "\r\n";
            // Right-aligns the header to column 90, e.g. "IDI (A)" has 7 characters and gets 83
            // leading spaces.
            out += std::string(90 - std::string(headers[nn - 1]).size(), ' ') + headers[nn - 1] + "\r\n";
            out += " bench                                           date=05.07.2024 t=09:30\r\n second\r\n";
            const fs::path path = plot / ("CURVIX0" + std::to_string(nn) + ".PLT");
            std::ofstream(path, std::ios::binary) << out;
            if (nn == 1) file01 = out;
        }
    }
    // The error_code overload keeps teardown from throwing.
    ~Drive() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Drive& drive() {
    static Drive d;
    return d;
}

// The reference: the same 2 x 25000 fields of 14 columns through strtod.
void BM_StrtodFields(benchmark::State& state) {
    const std::string& text = drive().file01;
    for (auto _ : state) {
        std::istringstream in(text);
        std::string line;
        std::getline(in, line);
        double sum = 0.0;
        int read = 0;
        while (read < 2 * POINTS && std::getline(in, line)) {
            // The counter spans both blocks and stops at 50000 fields, so the trailing header and
            // comment lines are never parsed.
            for (std::size_t at = 0; at + 14 <= line.size() && read < 2 * POINTS; at += 14, ++read) {
                char field[15];
                line.copy(field, 14, at);
                field[14] = '\0';
                sum += std::strtod(field, nullptr);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StrtodFields)->Unit(benchmark::kMillisecond);

void BM_ReadPlotFile(benchmark::State& state) {
    drive();
    platform::redirect_console(nullptr, &null_screen);
    for (auto _ : state) {
        // Each iteration starts from a fresh state, so one read cannot reuse data left by the
        // previous one.
        curvix::reset_state();
        curvix::CB2D.PLTNAM(1) = "C:\\Kavro_win\\Kavro_plot\\CURVIX01.PLT";
        curvix::CB2D.NFILES = 1;
        curvix::CB2D.FILENO(1) = 1;
        std::int32_t first = 0;
        curvix::read_plot_file(1, true, first);
        benchmark::DoNotOptimize(curvix::CB2D.YVALS[0]);
    }
    platform::redirect_console(nullptr, nullptr);
}
BENCHMARK(BM_ReadPlotFile)->Unit(benchmark::kMillisecond);

void BM_WholeRunEightFiles(benchmark::State& state) {
    drive();
    for (auto _ : state) {
        std::istringstream keyboard("\n\n\n");
        platform::redirect_console(&keyboard, &null_screen);
        int status = 0;
        try {
            curvix::CURVIX();
        } catch (const platform::ProgramStop& stop) {
            status = stop.status;
        }
        // Units are closed and the console is restored on every pass, including after a
        // ProgramStop, so the next iteration starts clean.
        platform::close_all_units();
        platform::redirect_console(nullptr, nullptr);
        if (status != 0) state.SkipWithError("the run did not reach its normal end");
    }
}
BENCHMARK(BM_WholeRunEightFiles)->Unit(benchmark::kMillisecond);

}  // namespace
