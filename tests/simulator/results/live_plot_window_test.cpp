// The live plot window call by call, as the library's entries see it, on a
// headless screen: the window's place and size from the screen width, the
// frame of the main program's ranges, extreme ranges, and the curves with
// their clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plotlib/gravex.h"
#include "plotlib/life/entries.h"
#include "simulator/results/live_plot.h"
#include "tests/plotlib/screen/headless_screen.h"
#include "tests/simulator/results/entry_recording.h"

namespace live_plot_window_test {

namespace {

// The simulator's tests never open a window on a real display: runs in
// screen mode open the live plot, whose end would wait for the user.
[[maybe_unused]] const bool kHeadless = [] { return ::setenv("KAVRO_HEADLESS", "1", 1) == 0; }();

using Calls = std::vector<std::string>;

std::string pad(const std::string& s, std::size_t n) { return s + std::string(n > s.size() ? n - s.size() : 0, ' '); }
std::string q(const std::string& s) { return "\"" + s + "\""; }

struct Ranges {
    double ta, te, imin, imax, umin, umax, pmin, pmax;
};

// The main program's ranges for I0, UD and the time range TA..TE.
Ranges main_program(double i0, double ud, double ta, double te) {
    return {ta,        te,         -1.5 * i0, i0, -1.5 * ud, 1.01 * ud, 0.0,
            std::max(1.5 * std::fabs(ud), 1.01 * std::fabs(ud)) * std::max(1.5 * std::fabs(i0), std::fabs(i0))};
}

struct Scales {
    double xfac = 0, yfac = 0, ufac = 0, pfac = 0;
    int nyp = 1, nxp = 1, ixoff = 0, iyoff = 0;
};

const std::string COMMENT1 = "KAVRO live plot              date=11.12.2026 t=10:20";
const std::string COMMENT2 = "second comment line";

class LivePlotWindow : public screentest::HeadlessScreen {
protected:
    void TearDown() override {
        plotlib::LibraryState* s = plotlib::qqthrst();
        if (s != nullptr && s->level != 0) plotlib::grvfin();
        screentest::HeadlessScreen::TearDown();
    }

    Scales livplt(Ranges& r) {
        Scales s;
        const platform::FText<72> c1(COMMENT1), c2(COMMENT2);
        sim::LIVPLT(r.ta, r.te, r.imin, r.imax, r.umin, r.umax, r.pmin, r.pmax, s.xfac, s.yfac, s.ufac, s.pfac, c1,
                    c2, s.nyp, s.nxp, s.ixoff, s.iyoff);
        return s;
    }
};

TEST_F(LivePlotWindow, WindowFromTheScreenWidthThenTheSettings) {
    struct Case {
        const char* screen;
        Calls head;
    };
    const Case cases[] = {
        {nullptr,
         {"METAFL \"XWIN\"", "SETPAG \"DA4L\"", "GETSCR 1920 1080", "WINDOW 715 24 1200 848", "GRVINI",
          "WINKEY \"RETURN\"", "WINMOD \"NOERASE\"", "ERRMOD \"PROTOCOL\" \"OFF\"", "PAGFLL 255", "WINFNT \"Arial\"",
          "SHDCHA", "HEIGHT 36"}},
        {"1600x900x32",
         {"METAFL \"XWIN\"", "SETPAG \"DA4L\"", "GETSCR 1600 900", "WINDOW 595 24 1000 707", "GRVINI",
          "WINKEY \"RETURN\"", "WINMOD \"NOERASE\"", "ERRMOD \"PROTOCOL\" \"OFF\"", "PAGFLL 255", "WINFNT \"Arial\"",
          "SHDCHA", "HEIGHT 36"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen == nullptr ? "default screen" : c.screen);
        useScreen(c.screen);
        Ranges r = main_program(100.0, 1000.0, 0.0, 2.5e-6);
        livetest::EntryRecording rec;
        livplt(r);
        ASSERT_GE(rec.calls.size(), c.head.size());
        EXPECT_EQ(Calls(rec.calls.begin(), rec.calls.begin() + static_cast<long>(c.head.size())), c.head);
        EXPECT_EQ(rec.calls.back(), "SENDBF");
        // The window is open at the size asked for.
        ASSERT_EQ(state().level, 1);
        const winlayer::RECT client = clientOf(table().currentWindow);
        const int width = c.screen == nullptr ? 1200 : 1000, height = c.screen == nullptr ? 848 : 707;
        EXPECT_EQ(client.right - client.left, width);
        EXPECT_EQ(client.bottom - client.top, height);
        // While the run draws, the window's Close box does nothing; the page
        // end gives it back, and the window stays (NOERASE).
        const winlayer::HWND window = table().currentWindow;
        EXPECT_FALSE(winlayer::closeEnabled(window));
        plotlib::grvfin();
        EXPECT_TRUE(winlayer::IsWindow(window));
        EXPECT_TRUE(winlayer::closeEnabled(window));
    }
}

// I0 = 100 A, UD = 1000 V, 0 to 2.5 us: every call after the settings.
TEST_F(LivePlotWindow, FrameOfTheMainProgramsRanges) {
    Ranges r = main_program(100.0, 1000.0, 0.0, 2.5e-6);
    livetest::EntryRecording rec;
    const Scales s = livplt(r);
    EXPECT_DOUBLE_EQ(s.ufac, 100.0 / 1010.0);
    EXPECT_DOUBLE_EQ(s.pfac, 1.0 / 2250.0);
    EXPECT_EQ(s.iyoff, 725);
    EXPECT_EQ(s.ixoff, 432);

    const std::string BLACK = "COLOR \"BLACK  \"", BLUE = "COLOR \"BLUE   \"", RED = "COLOR \"RED    \"",
                      ORANGE = "COLOR \"ORANGE \"";
    Calls want;
    auto add = [&](std::initializer_list<std::string> calls) { want.insert(want.end(), calls); };
    auto line = [](int a, int b, int c, int d) {
        return "LINE " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
               std::to_string(d);
    };
    auto messag = [](const std::string& text, int x, int y) {
        return "MESSAG " + q(text) + " " + std::to_string(x) + " " + std::to_string(y);
    };

    // Legend: eight ever shorter heads of one line.
    const std::string legend = pad("IDI (A)  PDIO (W)  UDIO (V)  IL (A)    UC (V)    UTR(V)    IG (A)    UG (V)", 90);
    const char* colours[8] = {"BLUE", "ORANGE", "RED", "GREEN", "MAGENTA", "CYAN", "YELLOW", "BLACK"};
    for (int kl = 8; kl >= 1; --kl)
        add({"COLOR " + q(pad(colours[kl - 1], 7)), messag(legend.substr(0, 10 * kl - 1), 18, 1806)});

    // Time axis at y = 725: ticks every 0.5 us, labels in the decade -6.
    add({BLACK, line(432, 725, 2790, 725)});
    const int tx[6] = {432, 904, 1375, 1847, 2318, 2790};
    const char* tt[6] = {"   0.0", "   0.5", "   1.0", "   1.5", "   2.0", "   2.5"};
    for (int j = 0; j < 6; ++j)
        add({BLACK, line(tx[j], 707, tx[j], 743), messag(tt[j], j == 0 ? tx[j] - 72 + 25 : tx[j] - 72 - 10, 758)});
    add({BLACK, messag("t in s /1E-6  ", 2340, 817)});

    // Current axis: blue labels, right-justified.
    add({BLACK, line(432, 1758, 432, 36), "TXTJUS \"RIGHT\""});
    const int cy[6] = {1758, 1414, 1069, 725, 381, 36};
    const char* ct[6] = {"  -1.5", "  -1.0", "  -0.5", "   0.0", "   0.5", "   1.0"};
    for (int j = 0; j < 6; ++j) add({BLACK, line(414, cy[j], 432, cy[j]), BLUE, messag(ct[j], 396, cy[j] - 16)});
    add({"TXTJUS \"LEFT\"", BLUE, messag("i in A /1E+2  ", 36, 92)});

    // Voltage ticks to the right of the current axis; the label 0.0 raised.
    const int vy[6] = {1748, 1407, 1066, 725, 384, 43};
    const char* vt[6] = {"-1.5", "-1.0", "-0.5", "0.0", "0.5", "1.0"};
    for (int j = 0; j < 6; ++j)
        add({BLACK, line(432, vy[j], 450, vy[j]), RED, messag(vt[j], 468, vy[j] - 36 + (j == 3 ? -5 : 20))});
    add({RED, messag("u in V /1E+3  ", 630, 90)});

    // Power axis at the right edge.
    add({BLACK, line(2790, 725, 2790, 36)});
    const int py[5] = {725, 572, 419, 266, 113};
    const char* pt[5] = {"0.0", "0.5", "1.0", "1.5", "2.0"};
    for (int j = 0; j < 5; ++j) add({BLACK, line(2772, py[j], 2808, py[j]), ORANGE, messag(pt[j], 2826, py[j] - 16)});
    add({ORANGE, messag("p in W /1E+5  ", 2386, 90)});

    // Comment lines and the range line.
    add({BLACK, messag(pad(COMMENT1, 72), 18, 1878), messag(pad(COMMENT2, 72), 18, 1950)});
    add({BLACK,
         messag("t=0.0000E+00:2.5000E-06s i=-1.500E+02:1.0000E+02A u=-1.500E+03:1.0100E+03V p=0:2.2500E+05W", 18,
                2022),
         "SENDBF"});

    ASSERT_GT(rec.calls.size(), 12u);
    const Calls got(rec.calls.begin() + 12, rec.calls.end());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "call " << i + 12;
    // Nothing was refused by the library.
    EXPECT_EQ(state().level, 1);
}

// Deck values that give extreme ranges: the window opens and the frame is
// drawn to its end; the titles carry the decades.
TEST_F(LivePlotWindow, ExtremeRangesStillOpenTheWindow) {
    struct Case {
        double i0, ud, ta, te;
        const char* time_title;
        const char* current_title;
        const char* voltage_title;
    };
    const Case cases[] = {
        {100.0, 0.0, 0.0, 2.5e-6, "t in s /1E-6  ", "i in A /1E+2  ", "u in V /1E-15 "},  // UD = 0
        {-100.0, 1000.0, 0.0, 2.5e-6, "t in s /1E-6  ", "i in A /1E+0  ", "u in V /1E+3  "},  // negative I0
        {0.0, 1000.0, 0.0, 2.5e-6, "t in s /1E-6  ", "i in A /1E+0  ", "u in V /1E+3  "},     // I0 = 0
        {100.0, 1000.0, 0.0, 0.0, "t in s /1E+0  ", "i in A /1E+2  ", "u in V /1E+3  "},      // TE = TA
        {100.0, 1000.0, 0.0, 1.0e300, "t in s /1E+300", "i in A /1E+2  ", "u in V /1E+3  "},  // huge time
        {100.0, 1000.0, 0.0, 3.0e-300, "t in s /1E-300", "i in A /1E+2  ", "u in V /1E+3  "}, // tiny time
        {1.0e300, 1.0e300, 0.0, 2.5e-6, "t in s /1E-6  ", "i in A /1E+300", "u in V /1E+300"}, // huge circuit
        {100.0, 1000.0, 1.0e-6, 3.0e-6, "t in s /1E-6  ", "i in A /1E+2  ", "u in V /1E+3  "}, // late start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.i0) + " A, " + std::to_string(c.ud) + " V, " + std::to_string(c.te) + " s");
        useScreen(nullptr);
        Ranges r = main_program(c.i0, c.ud, c.ta, c.te);
        livetest::EntryRecording rec;
        const Scales s = livplt(r);
        EXPECT_EQ(state().level, 1);
        ASSERT_FALSE(rec.calls.empty());
        EXPECT_EQ(rec.calls.back(), "SENDBF");
        EXPECT_TRUE(std::isfinite(s.xfac) && std::isfinite(s.yfac) && std::isfinite(s.ufac) && std::isfinite(s.pfac));
        auto has = [&](const std::string& prefix) {
            for (const std::string& call : rec.calls)
                if (call.rfind(prefix, 0) == 0) return true;
            return false;
        };
        EXPECT_TRUE(has("MESSAG " + q(c.time_title))) << c.time_title;
        EXPECT_TRUE(has("MESSAG " + q(c.current_title))) << c.current_title;
        EXPECT_TRUE(has("MESSAG " + q(c.voltage_title))) << c.voltage_title;
        // The range line: its four parts, its unit W in column 90, at (18, 2022).
        std::string range;
        for (const std::string& call : rec.calls)
            if (call.rfind("MESSAG \"t=", 0) == 0) range = call;
        ASSERT_EQ(range.size(), 7 + 92 + 8u);
        EXPECT_EQ(range.substr(7 + 91), "\" 18 2022");
        EXPECT_EQ(range[7 + 90], 'W');
        EXPECT_EQ(range.substr(8 + 23, 4), "s i=");
        EXPECT_EQ(range.substr(8 + 48, 4), "A u=");
        EXPECT_EQ(range.substr(8 + 73, 6), "V p=0:");
        plotlib::grvfin();
    }
}

// ---- the curves ----

class LivePlotCurves : public ::testing::Test {
protected:
    // Plot units per second 1000, per ampere -10; time 0 and current 0 at (100, 1000).
    static constexpr double XFAC = 1000.0, YFAC = -10.0, TMIN = 0.0, TMAX = 10.0, YMAX = 100.0, YMIN = -150.0;
    static constexpr int IXOFF = 100, IYOFF = 1000;

    static platform::Arr1<double, 8> all(double v) {
        platform::Arr1<double, 8> yv;
        for (int k = 1; k <= 8; ++k) yv(k) = v;
        return yv;
    }
    // Curve 1 at v, the others not numbers (and so never drawn).
    static platform::Arr1<double, 8> first(double v) {
        platform::Arr1<double, 8> yv = all(std::numeric_limits<double>::quiet_NaN());
        yv(1) = v;
        return yv;
    }
    static void point(int npt, double t, const platform::Arr1<double, 8>& yv) {
        sim::COLTAB(npt, t, TMAX, TMIN, yv, XFAC, YFAC, YMAX, YMIN, IXOFF, IYOFF);
    }
};

TEST_F(LivePlotCurves, FirstPointOnlyCallsSendbf) {
    livetest::EntryRecording rec;
    point(1, 0.0, all(5.0));
    EXPECT_EQ(rec.calls, Calls{"SENDBF"});
}

TEST_F(LivePlotCurves, SegmentsClippedToTheRanges) {
    struct Case {
        const char* what;
        double t0, y0, t1, y1;
        Calls calls;
    };
    const Case cases[] = {
        {"inside", 1.0, 10.0, 2.0, 20.0, {"COLOR \"BLUE   \"", "LINE 1100 900 2100 800", "SENDBF"}},
        {"wholly above the top", 1.0, 120.0, 2.0, 130.0, {"SENDBF"}},
        {"wholly below the bottom", 1.0, -200.0, 2.0, -160.0, {"SENDBF"}},
        {"back into range from above", 2.0, 130.0, 3.0, 50.0, {"COLOR \"BLUE   \"", "LINE 2475 0 3100 500", "SENDBF"}},
        {"crossing the bottom", 3.0, 50.0, 4.0, -250.0, {"COLOR \"BLUE   \"", "LINE 3100 500 3767 2500", "SENDBF"}},
        {"beyond the right end", 9.0, 0.0, 11.0, 20.0, {"COLOR \"BLUE   \"", "LINE 9100 1000 10100 900", "SENDBF"}},
        {"from before the left end", -1.0, 0.0, 1.0, 20.0, {"COLOR \"BLUE   \"", "LINE 100 900 1100 800", "SENDBF"}},
        {"wholly before the left end", -2.0, 10.0, -1.0, 20.0, {"SENDBF"}},
        {"wholly after the right end", 10.0, 10.0, 11.0, 20.0, {"SENDBF"}},
        {"equal times", 5.0, 0.0, 5.0, 200.0, {"COLOR \"BLUE   \"", "LINE 5100 1000 5100 0", "SENDBF"}},
        {"equal times inside", 5.0, -20.0, 5.0, 30.0, {"COLOR \"BLUE   \"", "LINE 5100 1200 5100 700", "SENDBF"}},
        {"above to below", 6.0, 200.0, 7.0, -300.0, {"COLOR \"BLUE   \"", "LINE 6300 0 6800 2500", "SENDBF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        point(1, c.t0, first(c.y0));
        livetest::EntryRecording rec;
        point(2, c.t1, first(c.y1));
        EXPECT_EQ(rec.calls, c.calls);
    }
}

TEST_F(LivePlotCurves, CurveOneIsDrawnLast) {
    point(1, 1.0, all(10.0));
    livetest::EntryRecording rec;
    point(2, 2.0, all(20.0));
    Calls want;
    for (const char* c : {"BLACK  ", "YELLOW ", "CYAN   ", "MAGENTA", "GREEN  ", "RED    ", "ORANGE ", "BLUE   "}) {
        want.push_back("COLOR \"" + std::string(c) + "\"");
        want.push_back("LINE 1100 900 2100 800");
    }
    want.push_back("SENDBF");
    EXPECT_EQ(rec.calls, want);
}

// A value that is not a number or infinite: the segments to and from it are
// left out, the other curves go on, and the kept point moves on.
TEST_F(LivePlotCurves, ValuesThatAreNotNumbersSkipTheirSegments) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        platform::Arr1<double, 8> yv = all(10.0);
        point(1, 1.0, yv);
        yv = all(20.0);
        yv(3) = bad;
        livetest::EntryRecording rec;
        point(2, 2.0, yv);  // curve 3 to the bad value: left out
        point(3, 3.0, all(30.0));  // curve 3 from it: left out
        point(4, 4.0, all(40.0));  // curve 3 from (3 s, 30) again
        auto count = [&](const std::string& call) {
            int n = 0;
            for (const std::string& c : rec.calls) n += c == call;
            return n;
        };
        EXPECT_EQ(count("COLOR \"RED    \""), 1);
        EXPECT_EQ(count("COLOR \"BLUE   \""), 3);
        EXPECT_EQ(count("LINE 3100 700 4100 600"), 8);
        EXPECT_EQ(count("SENDBF"), 3);
    }
}

// Scales and offsets far beyond the page: the points are held far away
// instead of wrapping round.
TEST_F(LivePlotCurves, HugeScalesGiveFarPointsOfTheRightSign) {
    const platform::Arr1<double, 8> yv = first(0.0);
    sim::COLTAB(1, 0.0, 1.0, 0.0, yv, 1.0e300, -1.0e300, 1.0, -1.0, 2000000000, 2000000000);
    livetest::EntryRecording rec;
    platform::Arr1<double, 8> up = first(1.0);
    sim::COLTAB(2, 1.0, 1.0, 0.0, up, 1.0e300, -1.0e300, 1.0, -1.0, 2000000000, 2000000000);
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[1], "LINE 2000000000 2000000000 2147483647 1000000000");
}

}  // namespace

}  // namespace live_plot_window_test
