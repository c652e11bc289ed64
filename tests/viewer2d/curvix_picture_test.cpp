// The 2-D viewer's window, curves, axes and exports, seen through the
// library calls it makes and through the exported PNG read back by netpbm.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/simulator/results/entry_recording.h"
#include "tests/viewer2d/curvix_fixture.h"

namespace curvixtest {
namespace curvix_picture_test {
namespace {

using curvix::CB2D;
using curvix::PLTGEO;

// Both names are built from the date and time in the default first comment line: the date is
// reordered as year, month, day, and the colon of the time becomes a dot.
const std::string PNG_YT = PLOT_DIR + "CURVIX-2024.07.05-09.30-YT.PNG";
const std::string DATA = PLOT_DIR + "DATA2D-2024.07.05-09.30.DAT";

// Currents from lo to hi over 1 us (11 points).
PlotFile currents(double lo, double hi) {
    // Gives 11 points 1e-7 apart (t from 0 to 1e-6) rising linearly, e.g. currents(-40, 200) at k
    // = 5 gives -40 + 240 * 5 / 10 = 80.
    return curve(11, 1e-7, [=](int k) { return lo + (hi - lo) * k / 10.0; }, "IDI (A)", "Current diode (A)");
}

bool near_colour(const testsupport::Picture& p, int x, int y, int r, int g, int b, int tolerance = 40) {
    // Pixels are stored row by row with three bytes each, so the red byte of (x, y) lies at (y *
    // width + x) * 3.
    const std::size_t at = (static_cast<std::size_t>(y) * p.width + x) * 3;
    return std::abs(p.rgb[at] - r) <= tolerance && std::abs(p.rgb[at + 1] - g) <= tolerance &&
           std::abs(p.rgb[at + 2] - b) <= tolerance;
}

// Black pixels of row y between columns x0 and x1.
int black_in_row(const testsupport::Picture& p, int y, int x0, int x1) {
    int n = 0;
    // Counts near-black pixels with a tolerance of 60 per channel, so anti-aliased axis pixels
    // still count.
    for (int x = x0; x <= x1; ++x) n += near_colour(p, x, y, 0, 0, 0, 60) ? 1 : 0;
    return n;
}

TEST_F(CurvixTest, WindowIsOpenedAsLaidOut) {
    put(1, currents(-40, 200));
    livetest::EntryRecording rec;
    const RunResult r = run("\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> expected = {
        "METAFL \"XWIN\"",  "SETPAG \"DA4L\"",   "GETSCR 1920 1080", "WINDOW 715 24 1200 848",
        "FILMOD \"DELETE\"", "GRVINI",           "WINKEY \"RETURN\"", "WINMOD \"NOHOLD\"",
        "ERRMOD \"PROTOCOL\" \"OFF\"", "PAGFLL 255", "WINFNT \"Arial\"",  "SHDCHA",
        "HEIGHT 36"};
    // Guards the slice of the first 13 calls below, the size of expected.
    ASSERT_GE(rec.calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(rec.calls.begin(), rec.calls.begin() + 13), expected);
    // The library is closed as the last call and the time-curve PNG is exported somewhere in
    // between.
    EXPECT_EQ(rec.calls.back(), "GRVFIN");
    EXPECT_NE(std::find(rec.calls.begin(), rec.calls.end(), "RPNG \"" + PNG_YT + "\""), rec.calls.end());
}

TEST_F(CurvixTest, TimeAxisLiesAtTheCurrentZero) {
    struct Case {
        double lo, hi;
        int ybot, yzero;
    };
    // -40 reaches below zero by more than 6 % of the span: the axis lies
    // inside; from 0 the plot area is raised and the axis is its bottom.
    const Case cases[] = {{-40, 200, 1758, 1468}, {0, 200, 1596, 1596}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lo);
        put(1, currents(c.lo, c.hi));
        const RunResult r = run("\n\n\n");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(PLTGEO.YBOT, c.ybot);
        EXPECT_EQ(PLTGEO.YZERO, c.yzero);
        testsupport::Picture p;
        ASSERT_TRUE(read_png(PNG_YT, p));
        ASSERT_GT(p.width, 0);
        // The PNG is the page scaled to its pixel width, 2970 plot units across; e.g. at 1485
        // pixels the scale is 0.5 and row 1468 maps to pixel row 734.
        const double scale = p.width / 2970.0;
        const int y = static_cast<int>(std::lround(c.yzero * scale));
        // Columns well inside the plot area, away from the vertical axis.
        const int x0 = static_cast<int>(1500 * scale), x1 = static_cast<int>(2600 * scale);
        int best = 0;
        // Rows one above and one below are also tried, because rounding can move the axis by a
        // pixel.
        for (int dy = -1; dy <= 1; ++dy) best = std::max(best, black_in_row(p, y + dy, x0, x1));
        // The axis must cover more than 90 % of the columns tested.
        EXPECT_GT(best, (x1 - x0) * 9 / 10);
        // The other candidate row holds no axis.
        const int other = static_cast<int>(std::lround((c.yzero == 1596 ? 1468 : 1596) * scale));
        EXPECT_LT(black_in_row(p, other, x0, x1), (x1 - x0) / 10);
        // pngcheck returns 0 only for a well-formed PNG.
        EXPECT_EQ(std::system(("pngcheck -q '" + drive.host(PNG_YT) + "' >/dev/null").c_str()), 0);
    }
}

TEST_F(CurvixTest, CurvesAndLegendTakeTheirFilesColours) {
    const char* headers[8] = {"IDI (A)", "PDIO (W)", "UDIO (V)", "IL (A)", "UC (V)", "UL (V)", "IG (A)", "UG (V)"};
    for (int nn = 1; nn <= 8; ++nn) {
        const double a = nn;
        // Values alternate between +10a and -5a, so each of the eight files has its own range and
        // header.
        put(nn, curve(11, 1e-7, [=](int k) { return (k % 2 == 0 ? 1.0 : -0.5) * a * 10.0; }, headers[nn - 1]));
    }
    livetest::EntryRecording rec;
    const RunResult r = run("\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(PLTGEO.LEGEND.trimmed(), "IDI (A)  PDIO (W)  UDIO (V)  IL (A)  UC (V)  UL (V)  IG (A)  UG (V)");
    const char* colours[8] = {"BLUE   ", "ORANGE ", "RED    ", "GREEN  ", "MAGENTA", "CYAN   ", "YELLOW ", "BLACK  "};
    // The legend is written from the last file to the first, each in its colour.
    std::vector<std::string> legend_calls;
    for (std::size_t c = 1; c < rec.calls.size(); ++c) {
        // Each legend call starts with the first header because its text is a prefix of LEGEND; it
        // is paired with the call just before it, which must set the colour.
        if (rec.calls[c].rfind("MESSAG \"IDI (A)", 0) == 0) legend_calls.push_back(rec.calls[c - 1] + "|" + rec.calls[c]);
    }
    ASSERT_EQ(legend_calls.size(), 8u);
    // The legend is written from the last file to the first, so file i lies at index 8 - i, and
    // its text is LEGEND up to LEGPOS(i).
    for (int i = 8; i >= 1; --i) {
        const std::string text = PLTGEO.LEGEND.str().substr(0, static_cast<std::size_t>(PLTGEO.LEGPOS(i)));
        EXPECT_EQ(legend_calls[static_cast<std::size_t>(8 - i)],
                  std::string("COLOR \"") + colours[i - 1] + "\"|MESSAG \"" + text + "\" 18 1806");
    }
    // Curve pixels of the first three colours inside the plot area.
    testsupport::Picture p;
    ASSERT_TRUE(read_png(PNG_YT, p));
    // Blue, orange and red, the colours of files 1 to 3, are counted within the plot area, 450 ..
    // 2790 across and 30 .. 1700 down in plot units.
    const int rgb[3][3] = {{0, 0, 255}, {255, 128, 0}, {255, 0, 0}};
    const double scale = p.width / 2970.0;
    for (const auto& c : rgb) {
        int n = 0;
        for (int y = static_cast<int>(30 * scale); y < static_cast<int>(1700 * scale); ++y) {
            for (int x = static_cast<int>(450 * scale); x < static_cast<int>(2790 * scale); ++x) {
                n += near_colour(p, x, y, c[0], c[1], c[2], 30) ? 1 : 0;
            }
        }
        EXPECT_GT(n, 50) << c[0] << "," << c[1] << "," << c[2];
    }
}

// Files 1, 4 and 7 take legend slots 1, 2 and 3. The title of b has no double blank, so LEGPOS(2)
// stays at 8, the value after file 1, while c's padded title adds its header and reaches 16.
TEST_F(CurvixTest, TitleWithoutDoubleBlankAddsNoLegendEntry) {
    PlotFile a = currents(0, 10);
    PlotFile b = currents(0, 5);
    b.title = "   X";
    PlotFile c = currents(0, 7);
    c.title = title_line("Current", "IG (A)");
    put(1, a);
    put(4, b);
    put(7, c);
    const RunResult r = run("\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(PLTGEO.LEGPOS(1), 8);
    EXPECT_EQ(PLTGEO.LEGPOS(2), 8);
    EXPECT_EQ(PLTGEO.LEGPOS(3), 16);
    EXPECT_EQ(PLTGEO.LEGEND.trimmed(), "IDI (A)  IG (A)");
    // The title of b is stored without its leading blanks.
    EXPECT_EQ(CB2D.TITLE(2).trimmed(), "X");
}

TEST_F(CurvixTest, SegmentLeavingThroughTheTopEndsAtTheBorder) {
    // 0, 100, 0 with the current range cut at 50: the curve is drawn up to
    // the upper border and comes back from it.
    put(1, curve(3, 1.0, [](int k) { return k == 1 ? 100.0 : 0.0; }, "IDI (A)"));
    livetest::EntryRecording rec;
    const RunResult r = run("\nn\n\n\n-50\n50\n");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> lines_drawn;
    for (std::size_t c = 1; c < rec.calls.size(); ++c) {
        if (rec.calls[c - 1] == "COLOR \"BLUE   \"" && rec.calls[c].rfind("LINE ", 0) == 0) {
            lines_drawn.push_back(rec.calls[c]);
        }
    }
    const auto& g = PLTGEO;
    // Converts a data point to plot units the way the viewer does: origin plus the rounded scaled
    // value.
    auto at = [&](double t, double v) {
        return std::to_string(g.XORG + curvix::nint_plot(t * g.SCALX)) + " " +
               std::to_string(g.YORG + curvix::nint_plot(v * g.SCALY));
    };
    ASSERT_GE(lines_drawn.size(), 2u);
    // The rising segment reaches 50 at t = 0.5 and the falling one leaves it at t = 1.5, so each
    // drawn line is cut at the border, and 910 checks that 50 maps exactly to YTOP.
    EXPECT_EQ(lines_drawn[0], "LINE " + at(0, 0) + " " + at(0.5, 50));
    EXPECT_EQ(lines_drawn[1], "LINE " + at(1.5, 50) + " " + at(2, 0));
    EXPECT_EQ(g.YORG + curvix::nint_plot(50 * g.SCALY), g.YTOP);
}

TEST_F(CurvixTest, ExportNamesStayInThePlotDirectory) {
    struct Case {
        std::string date, time, png, data;
    };
    // Path characters and dots in the date and time become underscores, while blanks stay. The
    // sizes 54 and 51 are the 24 characters of PLOT_DIR plus a 30- or 27-character file name.
    const Case cases[] = {
        {"05.07.2024", "09:30", "CURVIX-2024.07.05-09.30-YT.PNG", "DATA2D-2024.07.05-09.30.DAT"},
        {"..\\../..//", "/.:..", "CURVIX-____.__.__-__.__-YT.PNG", "DATA2D-____.__.__-__.__.DAT"},
        {"          ", "     ", "CURVIX-    .  .  -  .  -YT.PNG", "DATA2D-    .  .  -  .  .DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date + " " + c.time);
        PlotFile f = currents(0, 1);
        f.comment1 = comment_with_date(c.date, c.time);
        put(1, f);
        const RunResult r = run("\n\n\n");
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string png = curvix::png_name();
        const std::string data = curvix::data_name();
        EXPECT_EQ(png.size(), 54u);
        EXPECT_EQ(data.size(), 51u);
        EXPECT_EQ(png.substr(0, 24), PLOT_DIR);
        EXPECT_EQ(data.substr(0, 24), PLOT_DIR);
        for (const std::string& name : {png.substr(24), data.substr(24)}) {
            // Without separators, a drive colon or "..", the file part cannot lead out of the plot
            // directory.
            EXPECT_EQ(name.find_first_of("/\\:"), std::string::npos) << name;
            EXPECT_EQ(name.find(".."), std::string::npos) << name;
        }
        EXPECT_EQ(png.substr(24), c.png);
        EXPECT_EQ(data.substr(24), c.data);
        EXPECT_TRUE(drive.exists(png));
        EXPECT_TRUE(drive.exists(data));
    }
    // Nothing was written anywhere but the plot directory.
    for (const auto& e : std::filesystem::recursive_directory_iterator(drive.root())) {
        if (e.is_regular_file()) {
            EXPECT_EQ(e.path().parent_path().filename(), "Kavro_plot") << e.path();
        }
    }
}

TEST_F(CurvixTest, NulBytesOfCommentLinesAreDrawnAsBlanks) {
    // A deck without comment lines leaves NULs in comment 1 before the date
    // and in all of comment 2.
    PlotFile f = currents(0, 1);
    // Only the first 47 characters become NUL; characters 47 and 48 stay blank and the date begins
    // at 49, so the date and time survive.
    f.comment1.replace(0, 47, std::string(47, '\0'));
    f.comment2 = std::string(72, '\0');
    put(1, f);
    // The same check runs for both answers to the first question.
    for (const char* mode : {"\n", "y\n"}) {
        PlotFile v = curve(11, 1e-7, [](int k) { return 1.0 * k; }, "UDIO (V)");
        v.comment1 = f.comment1;
        v.comment2 = f.comment2;
        put(3, v);
        livetest::EntryRecording rec;
        const RunResult r = run(std::string(mode) + "\n\n");
        ASSERT_EQ(r.status, 0) << r.output;
        int comments = 0;
        for (const std::string& c : rec.calls) {
            if (c.rfind("MESSAG", 0) != 0) continue;
            EXPECT_EQ(c.find('\0'), std::string::npos);
            // Exactly one drawn text carries the date, and its leading NULs must have become 49
            // blanks.
            if (c.find("date=05.07.2024") != std::string::npos) {
                ++comments;
                EXPECT_EQ(c.rfind("MESSAG \"" + std::string(49, ' ') + "date=05.07.2024 t=09:30", 0), 0u) << c;
            }
        }
        EXPECT_EQ(comments, 1);
        EXPECT_TRUE(drive.exists(curvix::png_name()));
    }
}

TEST_F(CurvixTest, ExportsThatCannotBeWritten) {
    // A directory in the way of the picture: the library warns and the run
    // goes on. In the way of the data file: the file facility's report and
    // status 1, with the library closed again.
    put(1, currents(-40, 200));
    // A directory at the PNG's path makes that file impossible to write.
    std::filesystem::create_directories(drive.host(PNG_YT));
    RunResult r = run("\n\n\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(" Normal End of CURVIX"), std::string::npos);
    EXPECT_TRUE(drive.exists(DATA));
    std::filesystem::remove_all(drive.host(PNG_YT));
    std::filesystem::remove(drive.host(DATA));
    std::filesystem::create_directories(drive.host(DATA));
    livetest::EntryRecording rec;
    r = run("\n\n\n");
    EXPECT_EQ(r.status, 1);
    // The report names the data file and then its IOSTAT.
    EXPECT_NE(r.output.find(" " + DATA + "\n IOSTAT="), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" Error, End of KAVROP77;\n Press ENTER"), std::string::npos);
    EXPECT_EQ(r.output.find("Normal End"), std::string::npos);
    ASSERT_FALSE(rec.calls.empty());
    // The library is still closed as the last call when the run stops with status 1.
    EXPECT_EQ(rec.calls.back(), "GRVFIN");
    // The PNG is written before the data file fails, so it is there.
    EXPECT_TRUE(drive.exists(PNG_YT));
}

TEST_F(CurvixTest, ZeroWidthDataRunsToTheNormalEnd) {
    // NaN marks a value that expect_range skips.
    const double varying = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        PlotFile current, voltage;
        // The constant value of each, whose range becomes v - 0.1 |v| .. v + 0.1 |v|
        // (-1 .. 1 around 0); NaN when not checked: the values vary, or
        // positive voltages, whose range reaches down to the zero line.
        double constantCurrent, constantVoltage;
    };
    const Case cases[] = {
        {"one point", curve(1, 1e-6, [](int) { return 5.0; }, "IDI (A)"), curve(1, 1e-6, [](int) { return 2.0; }, "UDIO (V)"),
         5.0, varying},
        {"constant", curve(20, 1e-7, [](int) { return 0.0; }, "IDI (A)"), curve(20, 1e-7, [](int) { return 0.0; }, "UDIO (V)"),
         0.0, 0.0},
        {"constant not zero", curve(20, 1e-7, [](int) { return 40.0; }, "IDI (A)"),
         curve(20, 1e-7, [](int) { return -200.0; }, "UDIO (V)"), 40.0, -200.0},
        {"unit letter not A", [] { PlotFile f = currents(0, 1); f.title = "no unit"; return f; }(),
         curve(11, 1e-7, [](int k) { return 3.0 * k; }, "UDIO (V)"), varying, varying},
    };
    auto expect_range = [](double v, double low, double high, const char* what) {
        if (std::isnan(v)) return;
        // For example, 40 gives 36 .. 44, -200 gives -220 .. -180, and 0 gives -1 .. 1.
        const double w = v == 0.0 ? 1.0 : 0.1 * std::fabs(v);
        EXPECT_DOUBLE_EQ(low, v - w) << what;
        EXPECT_DOUBLE_EQ(high, v + w) << what;
    };
    for (const Case& c : cases) {
        for (const char* mode : {"\n", "y\n"}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + mode);
            put(1, c.current);
            put(3, c.voltage);
            const RunResult r = run(std::string(mode) + "\n\n");
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_NE(r.output.find(" Normal End of CURVIX"), std::string::npos);
            const std::string png = curvix::png_name();
            EXPECT_TRUE(drive.exists(png));
            EXPECT_EQ(std::system(("pngcheck -q '" + drive.host(png) + "' >/dev/null").c_str()), 0);
            const std::string data = drive.read_file(DATA);
            EXPECT_FALSE(data.empty());
            // Besides NaN and infinities, no field may be filled with asterisks, which is how a
            // formatted number shows that it does not fit its field.
            for (const char* bad : {"NaN", "nan", "Inf", "inf", "*"}) EXPECT_EQ(data.find(bad), std::string::npos) << data;
            EXPECT_TRUE(std::isfinite(PLTGEO.SCALX) && std::isfinite(PLTGEO.SCALY));
            // The characteristic has the current along its first axis.
            if (mode[0] == 'y') {
                expect_range(c.constantCurrent, CB2D.TMIN, CB2D.TMAX, "current");
            } else {
                expect_range(c.constantCurrent, CB2D.IMIN, CB2D.IMAX, "current");
            }
            expect_range(c.constantVoltage, CB2D.UMIN, CB2D.UMAX, "voltage");
        }
    }
}

TEST_F(CurvixTest, HugeValuesStayWithinThePlotUnitLimit) {
    // Points alternate between 1e300 and -1e300; drawn against a range of -1 .. 1, their scaled
    // coordinates would be far too large unless the viewer limits them.
    put(1, curve(5, 1.0, [](int k) { return k % 2 == 0 ? 1e300 : -1e300; }, "IDI (A)"));
    livetest::EntryRecording rec;
    // Keep the data range for the axis, then draw with a narrow one.
    const RunResult r = run("\nn\n\n\n-1\n1\n");
    ASSERT_EQ(r.status, 0) << r.output;
    int lines_seen = 0;
    for (const std::string& c : rec.calls) {
        if (c.rfind("LINE ", 0) != 0) continue;
        ++lines_seen;
        std::istringstream in(c.substr(5));
        // Each coordinate of every LINE call must stay within 1000000 plus a margin of 3000.
        long long v;
        while (in >> v) EXPECT_LE(std::llabs(v), 1000000LL + 3000) << c;
    }
    EXPECT_GT(lines_seen, 0);
}

TEST_F(CurvixTest, WindowDumpAgreesWithTheExportedPicture) {
    put(1, currents(-40, 200));
    put(2, curve(11, 1e-7, [](int k) { return 30.0 * k; }, "PDIO (W)"));
    put(3, curve(11, 1e-7, [](int k) { return -400.0 + 140.0 * k; }, "UDIO (V)"));
    const std::string dump = drive.root() + "/dump";
    std::filesystem::create_directories(dump);
    ::setenv("KAVRO_WINDOW_DUMP", dump.c_str(), 1);
    const RunResult r = run("\n\n\n");
    ::unsetenv("KAVRO_WINDOW_DUMP");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string ppm;
    // The last entry found is taken; the dump directory is expected to hold only the one dump.
    for (const auto& e : std::filesystem::directory_iterator(dump)) ppm = e.path().string();
    ASSERT_FALSE(ppm.empty());
    testsupport::Picture window, png;
    ASSERT_TRUE(testsupport::readPpm(ppm, window));
    ASSERT_TRUE(read_png(PNG_YT, png));
    ASSERT_EQ(window.width, png.width);
    ASSERT_EQ(window.height, png.height);
    // The PNG holds at most 256 colours: allow the quantisation's steps.
    std::size_t differ = 0, coloured = 0;
    for (std::size_t i = 0; i < window.rgb.size(); i += 3) {
        bool same = true;
        // A pixel counts as the same when each channel differs by at most 24.
        for (int c = 0; c < 3; ++c) same = same && std::abs(window.rgb[i + c] - png.rgb[i + c]) <= 24;
        differ += same ? 0 : 1;
        // A pixel counts as coloured when any channel is below 200, so the white background is
        // left out.
        coloured += (window.rgb[i] < 200 || window.rgb[i + 1] < 200 || window.rgb[i + 2] < 200) ? 1 : 0;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(coloured, 5000u);  // axes, curves and texts are there
}

}  // namespace
}  // namespace curvix_picture_test
}  // namespace curvixtest
