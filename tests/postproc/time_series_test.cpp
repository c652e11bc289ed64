// The time-series branch: the dialogue (time window, quantity menu,
// thinning), the choice of the kept points and the faults of the input file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/postproc/time_series_fixture.h"

namespace postproc_test {
namespace time_series_test {
namespace {

using PostprocTimeSeriesTest = TimeSeriesTest;

// The times (in units of 1.0E-6 s, rounded) of a plain-layout plot file.
std::vector<long> plain_times(const std::string& text) {
    const auto lines = testsupport::text_lines(text);
    const int n = std::atoi(lines.at(0).c_str());
    std::vector<long> times;
    for (std::size_t l = 1; static_cast<int>(times.size()) < n; ++l) {
        for (std::size_t c = 0; c + 14 <= lines.at(l).size() && static_cast<int>(times.size()) < n; c += 14) {
            times.push_back(std::lround(std::strtod(lines[l].substr(c, 14).c_str(), nullptr) * 1.0E6));
        }
    }
    return times;
}

// The eight lines of the English quantity menu with the example label of 6.
std::string menu_lines() {
    const char* labels[] = {"Current diode (A)", "Power losses diode (W)", "Voltage diode (V)",
                            "Current inductivity (A)", "Voltage capacitor (V)", "Voltage inductivity (V)",
                            "Current base / gate (A)", "Voltage base / gate (V)"};
    std::string out;
    for (int n = 1; n <= 8; ++n) {
        std::string label = labels[n - 1];
        label.resize(40, ' ');
        out += "  " + std::to_string(n) + "=" + label + "\n";
    }
    return out;
}

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(PostprocTimeSeriesTest, DialogueShowsDefaultWindowMenuAndThinningQuestion) {
    SeriesFile f;
    f.points = made_points(10);
    write_series(f);
    const std::string out = run("\n\n1\n0\n\n");
    const std::string expected =
        " T-ANF = 0.0 sec T-END = 1.0000000E-05 sec (default values)    \n"
        " \n"
        " enter T-ANF >= 0 (sec.)\n"
        " press RETURN to use the default value.\n"
        " enter T-END      (sec.)\n"
        " press RETURN to use the default value.\n"
        " enter:\n" +
        menu_lines() +
        " 77=All\n"
        "  B=Program break\n"
        "  0=Resume (default)\n"
        " \n"
        "    Minimum input is: file 1\n"
        "    Enter only one number at once!\n"
        " How many T-points should be read from\n"
        " C:\\Kavro_win\\Kavro_dat\\DATPT.DAT ?\n"
        " 1 = All, N = each Nth point (default=-1);\n"
        " N = INTEGER I5; B= program break\n"
        " \n"
        " If the input number N is negative, each\n"
        " Nth point will be considered. If N\n"
        " is positive, the values with too small\n"
        " time differences will be ignored.\n"
        " Output of:\n"
        " C:\\Kavro_win\\Kavro_plot\\CURVIX01.PLT\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(postproc::TANF, 0.0);
    EXPECT_EQ(postproc::TEND, made_point(10)[0]);
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(platform::unit_connected(postproc::IUDAT));
}

TEST_F(PostprocTimeSeriesTest, ThinningAnswersChooseThePoints) {
    struct Case {
        int points;
        const char* answer;
        std::vector<long> kept;
    };
    const std::vector<Case> cases = {
        {10, "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {10, "-1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {10, "-3", {1, 4, 7, 10}},
        {11, "-3", {1, 4, 7, 10, 11}},
        {11, "3", {1, 4, 7, 10, 11}},
        {5, "99999", {1, 5}},  // a step beyond the window: its two ends
        {5, "-1   7", {1, 2, 3, 4, 5}},  // only five characters count: -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " on " + std::to_string(c.points));
        SeriesFile f;
        f.points = made_points(c.points);
        write_series(f);
        run("\n\n1\n0\n" + std::string(c.answer) + "\n");
        EXPECT_EQ(plain_times(plot("01")), c.kept);
    }
}

TEST_F(PostprocTimeSeriesTest, PositiveStepDropsPointsTooCloseToTheLastKeptOne) {
    // Times 0, 1, 1 + 5e-5, 2, 2, 3 (s): the window spans 3 s, so points
    // within 3e-4 s after the last kept one are dropped; the last point of
    // the window is kept even though it repeats the time before it.
    SeriesFile f;
    for (double t : {0.0, 1.0, 1.0 + 5.0E-5, 2.0, 3.0, 3.0}) {
        Point p{};
        p[0] = t;
        p[1] = t * 10.0;
        f.points.push_back(p);
    }
    write_series(f);
    run("\n\n1\n0\n1\n");
    const auto lines = testsupport::text_lines(plot("01"));
    EXPECT_EQ(lines[0], "    5");
    EXPECT_EQ(lines[1].substr(0, 70), " 0.0000000E+00 1.0000000E+00 2.0000000E+00 3.0000000E+00 3.0000000E+00");

    // A negative step has no spacing test.
    run("\n\n1\n0\n-1\n");
    EXPECT_EQ(testsupport::text_lines(plot("01"))[0], "    6");
}

TEST_F(PostprocTimeSeriesTest, TypedWindowFindsItsFirstAndLastPoint) {
    SeriesFile f;
    f.points = made_points(20);
    write_series(f);
    // 3.0E-6 to 7.5E-6: points 3 to 7; an end beyond the last time takes the last point.
    run("3.0E-6\n7.5e-6\n1\n0\n\n");
    EXPECT_EQ(plain_times(plot("01")), (std::vector<long>{3, 4, 5, 6, 7}));
    EXPECT_DOUBLE_EQ(postproc::TANF, 3.0E-6);
    EXPECT_DOUBLE_EQ(postproc::TEND, 7.5E-6);
    run("1.85E-5\n1\n1\n0\n\n");
    EXPECT_EQ(plain_times(plot("01")), (std::vector<long>{19, 20}));

    // Points a hair outside the typed window (within 1.0E-12 of it) belong to it.
    f.points[2][0] = 3.0E-6 * (1.0 - 5.0E-13);
    f.points[7][0] = 8.0E-6 * (1.0 + 5.0E-13);
    f.points[1][0] = 3.0E-6 * (1.0 - 5.0E-12);
    f.points[8][0] = 8.0E-6 * (1.0 + 5.0E-12);
    write_series(f);
    run("3E-6\n8E-6\n1\n0\n\n");
    EXPECT_EQ(plain_times(plot("01")), (std::vector<long>{3, 4, 5, 6, 7, 8}));
}

TEST_F(PostprocTimeSeriesTest, WindowFaultsAskAgain) {
    SeriesFile f;
    f.points = made_points(10);
    write_series(f);
    // A refused number repeats its question; a negative start time, or a
    // start after the end, restarts the whole window dialogue.
    const std::string out = run("1x\n\n-1\n6E-6\n5E-6\n2E-6\n4E-6\n1\n0\n\n");
    EXPECT_EQ(occurrences(out, " Input data error:\n Forbidden sign in REAL number\n"), 1);
    EXPECT_EQ(occurrences(out, " Input data error of TANF or TEND\n"), 2);
    EXPECT_EQ(occurrences(out, " T-ANF = 0.0 sec T-END ="), 3);
    EXPECT_EQ(occurrences(out, " enter T-ANF >= 0 (sec.)\n"), 4);
    EXPECT_EQ(plain_times(plot("01")), (std::vector<long>{2, 3, 4}));
}

TEST_F(PostprocTimeSeriesTest, BranchEndsSilentlyBeforeTheMenu) {
    struct Case {
        const char* what;
        int points;
        double tlast;
        const char* answers;
        double tend;
    };
    const std::vector<Case> cases = {
        {"end equal to start", 10, -1.0, "5E-6\n5E-6\n", 5.0E-6},
        {"last time zero", 10, 0.0, "", 0.0},
        {"last time negative", 10, -2.0, "", 0.0},
        {"one point only", 1, -1.0, "\n\n", 1.0E-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeriesFile f;
        f.points = made_points(c.points);
        f.TLAST = c.tlast;
        write_series(f);
        const std::string out = run(c.answers);
        EXPECT_EQ(out.find(" enter:"), std::string::npos);
        EXPECT_EQ(out.find("rror"), std::string::npos);
        EXPECT_FALSE(stopped);
        EXPECT_EQ(postproc::TEND, c.tend);
        EXPECT_FALSE(platform::unit_connected(postproc::IUDAT));
    }
}

TEST_F(PostprocTimeSeriesTest, MenuSelectionOrderDuplicatesAndAll) {
    SeriesFile f;
    f.points = made_points(10);
    write_series(f);
    std::string out = run("\n\n3\n3\n5\n0\n\n");
    EXPECT_EQ(occurrences(out, " Input data error, number was already entered\n"), 1);
    EXPECT_NE(out.find(" Output of:\n " + plot_name("03") + "\n " + plot_name("05") + "\n"), std::string::npos);
    EXPECT_FALSE(has_plot("04"));

    out = run("\n\n9\n77\n\n");
    EXPECT_EQ(occurrences(out, " Input data error:\n"), 1);
    for (const char* nn : {"01", "02", "03", "04", "05", "06", "07", "08"}) EXPECT_TRUE(has_plot(nn)) << nn;
}

TEST_F(PostprocTimeSeriesTest, EmptySelectionEndsTheBranchAndLetterEndsTheProgram) {
    SeriesFile f;
    f.points = made_points(10);
    write_series(f);
    std::string out = run("\n\n\n");
    EXPECT_EQ(out.find(" How many T-points"), std::string::npos);
    EXPECT_FALSE(stopped);

    out = run("\n\n1\nB\n");
    EXPECT_TRUE(stopped);
    EXPECT_NE(out.find(" End of KAVROP77, Press ENTER"), std::string::npos);
    EXPECT_FALSE(has_plot("01"));

    out = run("\n\n1\n0\nB\n");
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(has_plot("01"));
}

TEST_F(PostprocTimeSeriesTest, CapacityOfThePlainAndTheCommaLayout) {
    SeriesFile f;
    f.points = made_points(40000);
    write_series(f);
    run("\n\n1\n0\n\n");
    auto lines = testsupport::text_lines(plot("01"));
    EXPECT_EQ(lines[0], "13334");  // every third point: 1, 4, ..., 40000
    const auto times = plain_times(plot("01"));
    EXPECT_EQ(times[1], 4);
    EXPECT_EQ(times.back(), 40000);

    run("\n\n1\n0\n\n", ',');
    lines = testsupport::text_lines(plot("9T"));
    // every second point, 1 to 39999, and the closing point 40000
    EXPECT_EQ(lines[0], "20001, 1.0000000E-06, 4.0000000E-02");
    EXPECT_EQ(lines.back(), " 3.9997000E-02, 3.9999000E-02, 4.0000000E-02,");
}

TEST_F(PostprocTimeSeriesTest, CommaLayoutFullStoreKeepsTheLastPointOfTheWindow) {
    // 50000 points with step 2 visit 25000 points; the closing point would be
    // one more than the work store holds, so it replaces the last visited one.
    SeriesFile f;
    f.points = made_points(50000);
    write_series(f);
    run("\n\n1\n0\n\n", ',');
    const auto lines = testsupport::text_lines(plot("9T"));
    EXPECT_EQ(lines[0], "25000, 1.0000000E-06, 5.0000000E-02");
    const std::string& last = lines.back();
    ASSERT_EQ(last.size(), 7u * 15u);
    EXPECT_EQ(last.substr(last.size() - 30), " 4.9997000E-02, 5.0000000E-02,");
}

TEST_F(PostprocTimeSeriesTest, InputFileFaults) {
    // No file at all.
    std::string out = run("");
    EXPECT_NE(out.find(" Error during opening the file\n C:\\Kavro_win\\Kavro_dat\\DATPT.DAT\n IOSTAT="),
              std::string::npos)
        << out;

    // Files cut after record 1 or 2.
    SeriesFile f;
    f.points = made_points(10);
    const std::string bytes = f.bytes();
    drive.write_file(SERIES_FILE, bytes.substr(0, 72));
    out = run("");
    EXPECT_NE(out.find(" Error during reading the second row of\n"), std::string::npos) << out;
    drive.write_file(SERIES_FILE, bytes.substr(0, 144));
    out = run("");
    EXPECT_NE(out.find(" Error during reading the third row of\n"), std::string::npos) << out;
    drive.write_file(SERIES_FILE, bytes.substr(0, 40));
    out = run("");
    EXPECT_NE(out.find(" Error during reading the first row of\n"), std::string::npos) << out;
    EXPECT_FALSE(platform::unit_connected(postproc::IUDAT));
}

TEST_F(PostprocTimeSeriesTest, HeaderCountBeyondTheRecordsFailsTheBackwardScan) {
    for (const std::int32_t nt : {12, 2147483647}) {
        SCOPED_TRACE(nt);
        SeriesFile f;
        f.points = made_points(10);
        f.NT = nt;
        write_series(f);
        const std::string out = run("\n\n1\n0\n\n");
        EXPECT_NE(out.find(" Error during backward reading T from:\n C:\\Kavro_win\\Kavro_dat\\DATPT.DAT\n IOSTAT="),
                  std::string::npos)
            << out;
        EXPECT_FALSE(has_plot("01"));
    }
}

TEST_F(PostprocTimeSeriesTest, TimesOutsideTheFileRangeAreReportedAndPassed) {
    SeriesFile f;
    f.points = made_points(10);
    f.points[0][0] = -1.0;    // before zero: skipped by the forward scan
    f.points[9][0] = 1.0;     // beyond the last time: skipped by the backward scan
    f.TLAST = f.points[8][0];
    write_series(f);
    std::string out = run("\n\n1\n0\n\n");
    EXPECT_EQ(occurrences(out, " Error during forward reading T from:\n C:\\Kavro_win\\Kavro_dat\\DATPT.DAT\n"), 1);
    EXPECT_EQ(occurrences(out, " Error during backward reading T from:\n C:\\Kavro_win\\Kavro_dat\\DATPT.DAT\n"), 1);
    EXPECT_EQ(out.find("IOSTAT"), std::string::npos);
    EXPECT_EQ(plain_times(plot("01")), (std::vector<long>{2, 3, 4, 5, 6, 7, 8, 9}));

    // Inside the window a stray time is reported while gathering and kept.
    f.points = made_points(10);
    f.points[4][0] = 1.0;
    f.TLAST = -1.0;
    write_series(f);
    out = run("\n\n1\n0\n\n");
    EXPECT_EQ(occurrences(out, " Read error of T from file\n C:\\Kavro_win\\Kavro_dat\\DATPT.DAT\n"), 1);
    EXPECT_EQ(plain_times(plot("01")), (std::vector<long>{1, 2, 3, 4, 1000000, 6, 7, 8, 9, 10}));
}

}  // namespace
}  // namespace time_series_test
}  // namespace postproc_test
