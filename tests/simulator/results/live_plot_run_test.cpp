// The live plot in whole runs of the simulator: which runs open it and draw
// into it (call by call through the entries' seam), and the window image
// that a headless run in screen mode leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/units.h"
#include "plotlib/draw/line_colour.h"
#include "plotlib/gravex.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/prgend.h"
#include "simulator/results/result_writers.h"
#include "simulator/transient/subpse.h"
#include "tests/plotlib/screen/headless_screen.h"
#include "tests/simulator/anf/anf_device.h"
#include "tests/simulator/results/entry_recording.h"
#include "tests/support/display_tools.h"
#include "tests/support/process.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace live_plot_run_test {

namespace {

using sim::CB;

// The example deck in screen mode (second LO value) up to 2 us, with later
// lines that name a key again taking its place. The live plot's drawing needs
// no turn-off, and each of its points costs a drawing.
std::string screen_deck(const std::string& more = "") {
    return anftest::example_deck() + "TI=0.0,2.0E-6,10\nLO=F,T,F,F,T,0\n" + more;
}

int count(const std::vector<std::string>& calls, const std::string& call) {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
}

class LivePlotRun : public screentest::HeadlessScreen {
protected:
    void TearDown() override {
        plotlib::LibraryState* s = plotlib::qqthrst();
        if (s != nullptr && s->level != 0) plotlib::grvfin();
        screentest::HeadlessScreen::TearDown();
    }

    // A whole run in-process on the deck, answering ENTER at the first stop;
    // the entry calls it made.
    std::vector<std::string> run(const std::string& deck, int& status) {
        testsupport::TempDrive drive;
        sim::subpse_reset();  // the answers of an earlier run do not carry over
        livetest::EntryRecording rec;
        status = anftest::simulate(drive, deck).status;
        return rec.calls;
    }
};

// Output from time 0, resumed with ENTER at the stationary start's stop: the
// frame, one curve update per time point, the first drawing nothing, and
// the end of the plot.
TEST_F(LivePlotRun, ScreenRunDrawsEveryTimePoint) {
    int status = -1;
    const std::vector<std::string> calls = run(screen_deck(), status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(CB.WINFLG);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front(), "METAFL \"XWIN\"");
    EXPECT_EQ(calls[calls.size() - 2], "GRVFIN");
    EXPECT_EQ(calls.back(), "SENDBF");
    // LIVPLT's SENDBF, one per time point, the one after GRVFIN.
    ASSERT_GT(CB.PTZ, 10);
    EXPECT_EQ(count(calls, "SENDBF"), CB.PTZ + 2);
    // The first time point only becomes the kept point.
    std::size_t frame_end = 0;
    while (frame_end < calls.size() && calls[frame_end] != "SENDBF") ++frame_end;
    ASSERT_LT(frame_end + 1, calls.size());
    EXPECT_EQ(calls[frame_end + 1], "SENDBF");
    // Every later point: the diode current's segment last.
    EXPECT_EQ(calls[calls.size() - 5], "COLOR \"BLUE   \"");
    EXPECT_EQ(calls[calls.size() - 4].rfind("LINE ", 0), 0u);
    EXPECT_EQ(calls[calls.size() - 3], "SENDBF");
    // The diode current stays inside its range: one blue segment per point after the first.
    const std::vector<std::string> curves(calls.begin() + static_cast<long>(frame_end) + 2, calls.end());
    EXPECT_EQ(count(curves, "COLOR \"BLUE   \""), CB.PTZ - 1);
    EXPECT_EQ(plotlib::qqthrst()->level, 0);
}

// A run without transient whose window flag is set at its first stop: the
// window opens on an empty time range, no curve is drawn, the end closes it.
TEST_F(LivePlotRun, RunWithoutTransientOpensAnEmptyPlot) {
    int status = -1;
    const std::vector<std::string> calls = run(screen_deck("LO=F,T,T,F,T,0\nTI=0.0,0.0,2\n"), status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(CB.WINFLG);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "METAFL \"XWIN\"");
    EXPECT_EQ(count(calls, "SENDBF"), 2);
    EXPECT_EQ(calls[calls.size() - 2], "GRVFIN");
    EXPECT_EQ(calls.back(), "SENDBF");
}

// Runs whose window flag is set, but which show no window: no library call.
TEST_F(LivePlotRun, RunsWithoutWindowMakeNoLibraryCall) {
    struct Case {
        const char* what;
        std::string more;
    };
    const Case cases[] = {
        // The flag comes at the first picture, which the later output start delays.
        {"output from 0.5 us", "TI=0.5E-6,2.0E-6,10\n"},
        // A simulation type other than 0 (here without transient).
        {"simulation type 4", "LO=F,T,T,F,T,4\nTI=0.0,0.0,2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useScreen(nullptr);
        int status = -1;
        const std::vector<std::string> calls = run(screen_deck(c.more), status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(CB.WINFLG) << "the flag is set, so the case shows the gate";
        EXPECT_EQ(calls, std::vector<std::string>{});
    }
}

// The time-series writer grows the plot only for a new run of simulation
// type 0 whose output starts at time 0.
TEST(LivePlotGate, TimeSeriesWriterDrawsOnlyIntoTheLiveWindow) {
    struct Case {
        const char* what;
        bool winflg, rstart;
        double tanfs;
        int simtyp;
        bool drawn;
    };
    const Case cases[] = {
        {"shown", true, false, 0.0, 0, true},          {"no window flag", false, false, 0.0, 0, false},
        {"restart run", true, true, 0.0, 0, false},     {"later output start", true, false, 0.5, 0, false},
        {"simulation type 1", true, false, 0.0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDrive drive;
        testsupport::fresh_simulator_state();
        sim::RESULT_FILES_OWNED = {false, false, false};
        CB.DIALOG = true;
        CB.IUERR = CB.IUSCR;
        CB.NMAX = 6;
        CB.TFINS = 2.0;
        CB.TANFS = c.tanfs;
        CB.T = c.tanfs;
        CB.WINFLG = c.winflg;
        CB.RSTART = c.rstart;
        CB.SIMTYP = c.simtyp;
        ASSERT_EQ(platform::open_unit(CB.IUPT, platform::direct_access_spec("C:\\Kavro_win\\Kavro_dat\\Datpt.dat", 72)),
                  0);
        livetest::EntryRecording rec;
        int flag = 0;
        sim::WRDATT(flag);
        EXPECT_EQ(CB.PTZ, 1) << "the point is written in every case";
        EXPECT_EQ(rec.calls, c.drawn ? std::vector<std::string>{"SENDBF"} : std::vector<std::string>{});
        platform::close_all_units();
    }
}

// A headless run of the program in screen mode leaves the window's image:
// 1200 x 848 pixels, the white page, the black axes and the curves in their
// colours. Exit status and end message are those of a run without window.
TEST_F(LivePlotRun, HeadlessProgramDumpsTheWindow) {
    // The colours as the library's default table has them.
    plotlib::metafl("XWIN");
    plotlib::setpag("DA4L");
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    plotlib::errmod("PROTOCOL", "OFF");
    auto rgb = [&](const char* name) {
        plotlib::color(name);
        double r = 0, g = 0, b = 0;
        plotlib::qqclrrgb(state(), state().currentColour, r, g, b);
        return std::vector<int>{static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
                                static_cast<int>(std::lround(b * 255))};
    };
    const std::vector<int> white = rgb("WHITE"), black = rgb("BLACK"), blue = rgb("BLUE"), red = rgb("RED"),
                           orange = rgb("ORANGE");
    plotlib::winmod("NONE");
    plotlib::grvfin();

    testsupport::TempDrive drive;
    drive.write_file("C:\\Kavro_win\\Kavro-input.dat", screen_deck());
    const std::string dump = drive.root() + "/dump";
    std::filesystem::create_directories(dump);
    ::setenv("KAVRO_WINDOW_DUMP", dump.c_str(), 1);
    const testsupport::ProcessResult r = testsupport::run_program(KAVRO77_PATH, drive.root(), "\n");
    ::unsetenv("KAVRO_WINDOW_DUMP");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Normal End of KAVRO"), std::string::npos) << r.output;

    testsupport::Picture p;
    ASSERT_TRUE(testsupport::readPpm(dump + "/gravex-w1-1.ppm", p));
    ASSERT_EQ(p.width, 1200);
    ASSERT_EQ(p.height, 848);
    auto is = [&](int x, int y, const std::vector<int>& c) {
        const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 3;
        return p.rgb[i] == c[0] && p.rgb[i + 1] == c[1] && p.rgb[i + 2] == c[2];
    };
    const double scale = p.width / 2970.0;
    auto px = [&](int page) { return static_cast<int>(std::lround(page * scale)); };
    // The page is white away from all drawing.
    for (const auto& at : {std::pair{2600, 1500}, std::pair{1500, 1700}, std::pair{2900, 2080}})
        EXPECT_TRUE(is(px(at.first), px(at.second), white)) << at.first << "," << at.second;
    // The current axis (page x 432, from y 36 to 1758) and the power axis
    // (x 2790) are black along their length.
    for (int page_x : {432, 2790}) {
        int hits = 0, rows = 0;
        const int y_end = page_x == 432 ? 1758 : 725;
        for (int y = px(60); y < px(y_end - 20); ++y, ++rows) {
            bool hit = false;
            for (int dx = -1; dx <= 1 && !hit; ++dx) hit = is(px(page_x) + dx, y, black);
            hits += hit;
        }
        EXPECT_GT(hits, rows * 9 / 10) << "axis at page x " << page_x;
    }
    // The curves: pixels of their exact colours inside the plot area.
    auto pixels = [&](const std::vector<int>& c) {
        int n = 0;
        for (int y = px(36); y < px(1758); ++y)
            for (int x = px(433); x < px(2790); ++x) n += is(x, y, c);
        return n;
    };
    EXPECT_GT(pixels(blue), 500);
    EXPECT_GT(pixels(red), 200);
    EXPECT_GT(pixels(orange), 200);

    // The same deck without screen mode: the same exit status.
    testsupport::TempDrive plain;
    plain.write_file("C:\\Kavro_win\\Kavro-input.dat", anftest::example_deck());
    EXPECT_EQ(testsupport::run_program(KAVRO77_PATH, plain.root(), "\n").status, r.status);
}

}  // namespace

}  // namespace live_plot_run_test
