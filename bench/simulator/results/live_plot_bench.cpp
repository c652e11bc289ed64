// The live plot's cost in a run of the simulator. One curve update (COLTAB
// with its SENDBF) on the headless window against the example deck's mean
// transient step: the update should cost at most 1 % of a step (counter
// "percent_of_step"). And the example run in screen mode with its window on
// a real display (under Xvfb) against the same run headless: at most 1.1x
// (counter "display_over_headless"; skipped without DISPLAY). The page end's
// wait is ended through the entries' seam with a RETURN queued to the window
// as GRVFIN begins.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "platform/window/internal.h"
#include "platform/window/window.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "plotlib/life/entry_seam.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/plot_windows.h"
#include "plotlib/screen/window_table.h"
#include "simulator/control/devsim.h"
#include "simulator/ground/cb.h"
#include "simulator/results/live_plot.h"
#include "simulator/transient/subpse.h"

namespace {

namespace fs = std::filesystem;
using sim::CB;

// Seconds of processor time of this process: the machine may be shared.
// Only headless runs are timed this way, where nothing but the simulator
// runs (on a display a thread of the window layer shows the windows).
double cpu_seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::string example_deck() {
    const fs::path source = fs::path(KAVRO_SOURCE_DIR);
    std::ifstream in(source / "examples" / "Kavro-input.dat", std::ios::binary);
    if (!in) throw std::runtime_error("example deck not found");
    std::ostringstream deck;
    deck << in.rdbuf();
    return deck.str();
}

// Ends the page end's wait at once: RETURN is queued to the plot window
// when GRVFIN is called.
void queue_return(void*, const plotlib::EntryCall& call) {
    if (std::string_view(call.name) != "GRVFIN") return;
    plotlib::LibraryState* s = plotlib::qqthrst();
    if (s == nullptr) return;
    plotlib::DriverState* ds = plotlib::driverStateOf(*s);
    if (ds == nullptr || ds->windowTable == nullptr) return;
    winlayer::PostMessageA(ds->windowTable->currentWindow, winlayer::WM_KEYDOWN, winlayer::VK_RETURN, 0);
}

struct Run {
    double seconds = 0;  // processor time
    double wall = 0;
    int steps = 0;
};

// A whole run in-process on the example deck with more lines, ENTER at the
// first stop; the seconds it took and its accepted steps.
Run run_example(const std::string& more) {
    std::string pattern = (fs::temp_directory_path() / "kavro-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    const fs::path drive = pattern;
    fs::create_directories(drive / "Kavro_win" / "Kavro_dat");
    fs::create_directories(drive / "Kavro_win" / "Kavro_plot");
    std::ofstream(drive / "Kavro_win" / "Kavro-input.dat", std::ios::binary) << example_deck() << more;
    ::setenv("KAVRO_DRIVE_C", drive.c_str(), 1);

    std::istringstream keyboard("\n");
    std::ostringstream screen;
    platform::redirect_console(&keyboard, &screen);
    sim::cb_initialize();
    sim::cbtxt_initialize();
    sim::subpse_reset();
    int status = -1;
    const double start = cpu_seconds();
    const auto wall_start = std::chrono::steady_clock::now();
    try {
        sim::DEVSIM();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    Run r;
    r.seconds = cpu_seconds() - start;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    r.steps = CB.NSTEP;
    platform::redirect_console(nullptr, nullptr);
    platform::close_all_units();
    fs::remove_all(drive);
    if (status != 0) throw std::runtime_error("the example run failed");
    return r;
}

// Back to a screen of the kind asked for, with no windows or state left.
bool use_screen(bool headless) {
    if (plotlib::LibraryState* s = plotlib::qqthrst()) {
        if (plotlib::DriverState* ds = plotlib::driverStateOf(*s)) plotlib::qqwclsal(*ds);
    }
    int slots = 0;
    plotlib::qqstslot(1, slots);
    if (headless)
        ::setenv("KAVRO_HEADLESS", "1", 1);
    else
        ::unsetenv("KAVRO_HEADLESS");
    ::unsetenv("KAVRO_WINDOW_DUMP");
    return winlayer::reloadScreen() && winlayer::headless() == headless;
}

// Mean seconds of one transient step of the example deck: the whole run less
// the same run without transient, over its accepted steps.
double mean_step_seconds() {
    static const double mean = [] {
        use_screen(true);
        double whole = 1e300, setup = 1e300;
        int steps = 1;
        for (int k = 0; k < 3; ++k) {
            const Run r = run_example("");
            whole = std::fmin(whole, r.seconds);
            steps = r.steps;
            setup = std::fmin(setup, run_example("TI=0.0,0.0,2\n").seconds);
        }
        return (whole - setup) / (steps > 0 ? steps : 1);
    }();
    return mean;
}

// The live plot window of the example deck's ranges (300 A, 600 V, 0 to
// 2 us) with its scale words, and one curve update per time point.
struct ExampleWindow {
    static constexpr double i0 = 300.0, ud = 600.0, ta = 0.0, te = 2.0e-6;
    const double imin = -1.5 * i0;
    double xfac = 0, yfac = 0, ufac = 0, pfac = 0;
    int nyp = 1, nxp = 1, ixoff = 0, iyoff = 0;
    platform::Arr1<double, 8> yv;

    ExampleWindow() {
        double umin = -1.5 * ud, umax = 1.01 * ud, pmax = 1.5 * ud * 1.5 * i0;
        const double pmin = 0.0;
        const platform::FText<72> c1("benchmark"), c2("");
        sim::LIVPLT(ta, te, imin, i0, umin, umax, pmin, pmax, xfac, yfac, ufac, pfac, c1, c2, nyp, nxp, ixoff,
                    iyoff);
    }
    ~ExampleWindow() {
        plotlib::winmod("NONE");
        plotlib::grvfin();
    }
    // Point `npt` of COLTAB at time t, the values taken from the n-th point
    // of a slow sine.
    void point(int npt, double t, int n) {
        const double s = std::sin(n * 1e-2);
        for (int k = 1; k <= 8; ++k) yv(k) = i0 * s * (1.0 - 0.1 * k);
        sim::COLTAB(npt, t, te, ta, yv, xfac, yfac, i0, imin, ixoff, iyoff);
    }
};

void BM_ColtabPerTimePoint(benchmark::State& state) {
    const double step = mean_step_seconds();
    if (!use_screen(true)) {
        state.SkipWithError("no headless screen");
        return;
    }
    {
        ExampleWindow window;
        int npt = 0;
        for (auto _ : state) {
            ++npt;
            // Point 1 (nothing drawn) every 2000 points, as a new curve.
            window.point(npt % 2000 == 0 ? 1 : 2, ExampleWindow::te * (npt % 2000) / 2000.0, npt);
        }
    }
    state.counters["step_us"] = step * 1e6;
}
BENCHMARK(BM_ColtabPerTimePoint)->Unit(benchmark::kMicrosecond);

// The ratio of the per-point cost to the mean step, measured in one go.
void BM_ColtabShareOfStep(benchmark::State& state) {
    const double step = mean_step_seconds();
    if (!use_screen(true)) {
        state.SkipWithError("no headless screen");
        return;
    }
    double per_point = 0;
    {
        ExampleWindow window;
        for (auto _ : state) {
            constexpr int points = 2000;
            const double start = cpu_seconds();
            for (int npt = 1; npt <= points; ++npt) window.point(npt, ExampleWindow::te * npt / points, npt);
            per_point = (cpu_seconds() - start) / points;
        }
    }
    state.counters["step_us"] = step * 1e6;
    state.counters["coltab_us"] = per_point * 1e6;
    state.counters["percent_of_step"] = 100.0 * per_point / step;
}
BENCHMARK(BM_ColtabShareOfStep)->Unit(benchmark::kMillisecond)->Iterations(5);

// The example run in screen mode with the window: on the display against
// headless. Wall-clock time here, since a display server does part of the work.
void BM_ScreenRunDisplayOverHeadless(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no DISPLAY (run under xvfb-run)");
        return;
    }
    plotlib::qqentrec(queue_return, nullptr);
    const std::string screen_mode = "LO=F,T,F,F,T,0\n";
    double on_display = 1e300, headless = 1e300;
    for (auto _ : state) {
        if (!use_screen(true)) break;
        headless = std::fmin(headless, run_example(screen_mode).wall);
        if (!use_screen(false)) {
            state.SkipWithError("the display cannot be used");
            break;
        }
        on_display = std::fmin(on_display, run_example(screen_mode).wall);
    }
    plotlib::qqentrec(nullptr, nullptr);
    use_screen(true);
    state.counters["headless_ms"] = headless * 1e3;
    state.counters["display_ms"] = on_display * 1e3;
    state.counters["display_over_headless"] = on_display / headless;
}
BENCHMARK(BM_ScreenRunDisplayOverHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
