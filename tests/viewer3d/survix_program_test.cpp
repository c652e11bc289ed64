// The whole program: the default road, the builds' languages, and a run of
// the program itself on a file in the post-processor's layout up to the
// surface picture.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/process.h"
#include "tests/viewer3d/survix_fixture.h"
#include "tests/viewer3d/survix_plots_fixture.h"

namespace survixtest {
namespace survix_program_test {
namespace {

using survix::CB3D;

// A surface like the post-processor's: x in cm, t in s, concentrations.
PlotFile concentration(int nx, int ny) {
    PlotFile f = grid(nx, ny, [](int i, int j) { return 1e14 * (1.0 + std::exp(-0.05 * i) * j); }, 2e-4, 2e-7);
    for (double& x : f.x) x += 2e-5;
    f.comment1 = comment_with_date("12.12.2026", "22:07");
    f.comment1.resize(90, ' ');
    return f;
}

TEST_F(SurvixTest, EnterOnEveryQuestionLeadsToIntersectionLinesInBlack) {
    put(9, concentration(6, 5));
    const RunResult r = run([] { survix::SURVIX(); }, "\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(static_cast<bool>(CB3D.LOGZ));
    EXPECT_EQ(CB3D.NX, 6);
    EXPECT_EQ(CB3D.NY, 5);
    // Linear z range of the data.
    EXPECT_NEAR(CB3D.ZMIN, 1e14 * (1.0 + std::exp(-0.3)), 1e7);
    // Straight from the colour question to the intersection lines.
    const std::size_t colour = r.output.find(" enter plotting colour (default=1)\n");
    ASSERT_NE(colour, std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" enter x or t (default=x)", colour), std::string::npos);
    EXPECT_EQ(count(r.output, " interpol. w. equidistant"), 1);
    EXPECT_EQ(count(r.output, " plotting standard format"), 0);
    EXPECT_NE(r.output.find(" Normal End of SURVIX\n Press ENTER\n"), std::string::npos);
}

TEST_F(SurvixTest, SingleValueAxesSkipTheQuestionsThatNeedTwo) {
    struct Case {
        int nx, ny;
        int range_questions, zrange_lines, interpolation;
    };
    const Case cases[] = {{1, 1, 0, 0, 0}, {5, 1, 1, 1, 0}, {1, 4, 1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.ny));
        survix::reset_state();
        put(9, concentration(c.nx, c.ny));
        const RunResult r = run([] { survix::SURVIX(); }, "\n");
        EXPECT_EQ(r.status, 0) << r.output;
        // The main program's part of the dialogue ends with the logarithm.
        const std::string head = r.output.substr(0, r.output.find(" plotting z with logarithm"));
        EXPECT_EQ(count(head, " Use these boundaries"), c.range_questions + c.zrange_lines);
        EXPECT_EQ(count(head, " zmin="), c.zrange_lines);
        EXPECT_EQ(count(r.output, " interpol. w."), c.interpolation);
        EXPECT_EQ(count(r.output, " changing the z-data"), 1);
        EXPECT_EQ(count(r.output, " plotting z with logarithm"), 1);
        EXPECT_EQ(count(r.output, " plotting intersection lines"), 0);
        EXPECT_NE(r.output.find(" Normal End of SURVIX"), std::string::npos);
    }
}

TEST_F(SurvixTest, CombinedChoiceSkipsTheZDataAndKindQuestions) {
    put(9, concentration(4, 3));
    put(10, concentration(4, 3));
    const RunResult r = run([] { survix::SURVIX(); }, "33\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, " changing the z-data"), 0);
    EXPECT_EQ(count(r.output, " plotting intersection lines"), 0);
}

TEST_F(SurvixTest, NearPerspectiveWideBoxAndLogOfMixedSignsDrawFiniteViews) {
    // z from -99.9 to 10.9, values down to 0.1 in magnitude: the log range
    // is the values' (log 0.1 to log 99.9); the pictures get a finite view.
    put(9, grid(12, 9, [](int i, int j) { return (i - 11) * 10.0 + j * 0.1; }, 1e-3, 1e-7));
    // Ranges, z data, z range, log, no interpolation, surface, expansion
    // 100 times the square one, colour, angles with PER 1.0001, hidden
    // lines in both kinds.
    for (const char* hidden : {"n\n\n\n\n", "y\n\n\n\n"}) {
        SCOPED_TRACE(hidden);
        survix::reset_state();
        const std::string input = std::string("09\n\n\n\ny\nn\nn\nn\n100\n\nn\n\n\n1.0001\n") + hidden;
        const RunResult r = run([] { survix::SURVIX(); }, input);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_DOUBLE_EQ(CB3D.ZMIN, std::log10(0.1));
        EXPECT_DOUBLE_EQ(CB3D.ZMAX, std::log10(99.9));
        for (double v : {CB3D.VDIST, CB3D.VSCAL, CB3D.VVZ, CB3D.X(1), CB3D.X(12), CB3D.T(9)}) {
            EXPECT_TRUE(std::isfinite(v));
        }
        EXPECT_NE(r.output.find(" Normal End of SURVIX"), std::string::npos);
    }
}

TEST_F(SurvixTest, LogOfMixedSignsShowsTheBoundsInOrderInTheSummary) {
    put(9, grid(12, 9, [](int i, int j) { return (i - 11) * 10.0 + j * 0.1; }, 1e-3, 1e-7));
    // File 09, ranges, no z change, z range, log z, no interpolation,
    // intersection lines in colour 1 along x, all of them, then ENTER to the
    // end.
    const RunResult r = run([] { survix::SURVIX(); }, "09\n\n\n\ny\n\n\n\n\na\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(" zmin=-1.0000000E+00  zmax= 1.9995655E+00"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" Normal End of SURVIX"), std::string::npos);
}

// Files of mixed signs on a logarithmic z, as lines (colour 2, one colour
// for all) and as a surface with hidden lines (colours 2 and 3): the lines
// in red must rise and fall over a good part of the page, and the surface in
// red and green must stand above its base, not lie flat on one bound. One file runs from -100 to +100 (bounds of equal magnitude),
// the other like an electric field from -1.6e5 up to +37 (the logarithm
// reverses its bounds).
TEST_F(SurvixTest, LogOfMixedSignsDrawsCurvesThatVary) {
    struct File {
        const char* what;
        double (*z)(int i, int j);
    };
    const File files[] = {
        {"-100..+100", [](int i, int j) { return (i - 6.5) / 5.5 * 100.0 / j; }},
        {"-1.6e5..+37", [](int i, int j) { return 37.0 - 1.6e5 * (i - 1) * (i - 1) / 121.0 / j; }},
    };
    struct Kind {
        const char* what;
        bool surface;
        const char* answers;
    };
    const Kind kinds[] = {
        // Ranges, z data, z range, log, no interpolation, lines, colour 2,
        // along x, all, one colour.
        {"lines", false, "09\n\n\n\ny\n\n\n2\n\na\nn\n"},
        // ... a surface, square, colour 2, standard view, hidden lines in
        // colour 3, every line.
        {"surface", true, "09\n\n\n\ny\nn\nn\n\n2\n\ny\n3\n\n\n"},
    };
    for (const File& f : files) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(f.what) + " as " + k.what);
            survix::reset_state();
            put(9, grid(12, 3, f.z, 1e-3, 1e-7));
            survix_test::Recording rec(true);
            const RunResult r = run([] { survix::SURVIX(); }, k.answers);
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_LT(CB3D.ZMIN, CB3D.ZMAX);
            int top = INT_MAX, bottom = INT_MIN;
            for (const auto& line : rec.lines()) {
                if (line.colour != "RED" && line.colour != "GREEN") continue;
                top = std::min({top, line.y1, line.y2});
                bottom = std::max({bottom, line.y1, line.y2});
            }
            if (top > bottom) {
                ADD_FAILURE() << "no coloured line";
                continue;
            }
            if (k.surface) {
                // The surface rises well above the highest corner of its
                // base (page y grows downwards), as a flat one would not.
                const int base_top = std::min({survix::page_y(CB3D.CV1), survix::page_y(CB3D.CV2),
                                               survix::page_y(CB3D.CV3), survix::page_y(CB3D.CV4)});
                EXPECT_LT(top, base_top - 150) << "base from " << base_top;
            } else {
                EXPECT_GT(bottom - top, 300);
            }
        }
    }
}

// The post-processor writes the lifetimes (files 27 and 28) in
// microseconds: the file list, the console summary, the picture's z unit and
// its range line name them so in both languages.
TEST_F(SurvixTest, LifetimesAreShownInMicroseconds) {
    struct Case {
        int lang;
        int nn;
        const char* listed;
    };
    const Case cases[] = {
        {2, 27, " SURVIX27.PLT = Carrier life time electrons (us)\n"},
        {2, 28, " SURVIX28.PLT = Carrier life time holes (us)\n"},
        {1, 27, " SURVIX27.PLT = Ladungstraegerlebensdauer Elektr. (us)\n"},
        {1, 28, " SURVIX28.PLT = Ladungstraegerlebensdauer Loecher (us)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        survix::reset_state();
        survix::LANG = c.lang;
        put(c.nn, grid(4, 3, [](int i, int j) { return 0.5 * i + j; }, 1e-3, 1e-7));
        survix_test::Recording rec(true);
        // The file, then ENTER on every question: intersection lines, all.
        const RunResult r = run([] { survix::SURVIX(); }, std::to_string(c.nn) + "\n\n\n\n\n\n\n\n\na\n");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.listed), std::string::npos) << r.output;
        EXPECT_EQ(CB3D.ZUNIT.view(), "us      ");
        EXPECT_NE(r.output.find(" zmin= 1.5000000E+00  zmax= 5.0000000E+00 us"), std::string::npos) << r.output;
        bool unit = false, range = false;
        for (const auto& t : rec.texts()) {
            unit = unit || t.text == "z/us";
            range = range || (t.text.rfind("x=", 0) == 0 && t.text.size() > 2 &&
                              t.text.compare(t.text.size() - 2, 2, "us") == 0);
        }
        EXPECT_TRUE(unit);
        EXPECT_TRUE(range);
        std::remove(drive.host(plot_name(c.nn)).c_str());  // the next case lists only its own file
    }
}

#if defined(SURVIX_EARLY_PATH)

TEST_F(SurvixTest, EarlyBuildNamesItsOutputFilesWithoutAskingToWait) {
    put(9, concentration(40, 1));
    const testsupport::ProcessResult r = testsupport::run_program(SURVIX_EARLY_PATH, drive.root(), "\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(" Output files:\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Please wait"), std::string::npos);
}

#endif

#if defined(SURVIX_PATH) && defined(SURVIX_DE_PATH)

TEST_F(SurvixTest, ProgramDrawsTheSurfaceAndEndsNormally) {
    put(9, concentration(30, 8));
    // File 09, ranges, no z change, z range, log z, no interpolation, a
    // surface, square, colour 2, standard view, hidden lines, colour 3,
    // every line, then the end.
    const std::string input = "09\n\n\n\ny\nn\nn\n\n2\n\ny\n3\n\n\n\n";
    const testsupport::ProcessResult r = testsupport::run_program(SURVIX_PATH, drive.root(), input);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(" Program SURVIX; Version 8.2"), std::string::npos);
    EXPECT_NE(r.output.find(" Normal End of SURVIX"), std::string::npos) << r.output;
    const std::string png = PLOT_DIR + "Survix-2026.12.12-22.07-09.PNG";
    ASSERT_TRUE(drive.exists(png)) << r.output;
    if (std::system("command -v pngcheck >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("pngcheck -q '" + drive.host(png) + "' >/dev/null").c_str()), 0);
    }
}

// Under a file-size limit of 8 KiB the surface's picture cannot be written:
// the program is not killed by the limit's signal, says what failed and ends
// with status 1, and no cut picture or temporary file is left.
TEST_F(SurvixTest, PictureBeyondAFileSizeLimitEndsWithStatusOne) {
    put(9, concentration(30, 8));
    const std::string input = "09\n\n\n\ny\nn\nn\n\n2\n\ny\n3\n\n\n\n";
    const testsupport::ProcessResult r = testsupport::run_program(SURVIX_PATH, drive.root(), input, "", 8192);
    EXPECT_EQ(r.status, 1) << r.output;
    const std::string png = PLOT_DIR + "Survix-2026.12.12-22.07-09.PNG";
    EXPECT_NE(r.output.find(" " + png + "\n IOSTAT= 192 File size limit exceeded\n Error, End of"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Normal End"), std::string::npos) << r.output;
    EXPECT_FALSE(drive.exists(png));
    EXPECT_TRUE(testsupport::partial_files(drive.host(PLOT_DIR)).empty());
}

TEST_F(SurvixTest, GermanBuildTalksGermanAndErrorStopsGiveStatusOne) {
    const testsupport::ProcessResult none = testsupport::run_program(SURVIX_DE_PATH, drive.root(), "\n");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find(" Programm SURVIX; Version 8.2"), std::string::npos) << none.output;
    EXPECT_NE(none.output.find(" Keine Dateien auf der Festplatte\n Fehler, Programmende\n Druecken Sie EINGABE"),
              std::string::npos)
        << none.output;
    put_raw(9, plain_layout(concentration(2, 2), 502, 2));
    const testsupport::ProcessResult big = testsupport::run_program(SURVIX_DE_PATH, drive.root(), "\n");
    EXPECT_EQ(big.status, 1);
    EXPECT_NE(big.output.find(" Lesefehler von der Eingabedatei"), std::string::npos) << big.output;
}

#endif

}  // namespace
}  // namespace survix_program_test
}  // namespace survixtest
