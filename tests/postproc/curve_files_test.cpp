// The 2-D plot files written from a time-series file: both layouts byte by
// byte, the title line, the comment lines, the all-zero rule of the comma
// layout and the open faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/postproc/time_series_fixture.h"

namespace postproc_test {
namespace curve_files_test {
namespace {

// Concatenates n copies; an n of 0 or less gives an empty string.
std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// One value slot of the plain layout, 14 characters, used to fill the unused slots of a nine-value
// line.
const std::string ZERO = " 0.0000000E+00";
// 32 characters, matching the title line's columns 42-73.
const std::string NAME = "C:\\Kavro_win\\Kavro_dat\\DATPT.DAT";

// Pads with blanks, or cuts a longer string down to n.
std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Title line: label in 1-40, blank, input name in 42-73, header ending in 90.
std::string title(std::string label, std::string header) {
    // Padding the label to 41 puts NAME at index 41. Padding to 90 minus the header length makes
    // the header end at column 90; "IDI (A)" fills columns 84-90.
    std::string t = padded(label, 41) + NAME;
    return padded(t, 90 - header.size()) + header;
}

// Both comment lines appear padded to 72 characters.
const std::string COMMENT1 = padded("Test run; one comment  date=12.12.2026 t=10:30", 72);
const std::string COMMENT2 = padded("second line, with commas", 72);

// Ten points, all of them, one quantity: ENTER to the window, the quantity, 0,
// ENTER to the thinning.
std::string ten_points_answers(std::string_view q) { return "\n\n" + std::string(q) + "\n0\n\n"; }

using PostprocCurveFilesTest = TimeSeriesTest;

// Nine values per line, 14 characters each; the short second line of each block is filled with
// ZERO to nine. Blocks: count, times, values, then title and comments, all ending in CRLF.
TEST_F(PostprocCurveFilesTest, PlainLayoutOfTenPointsIsEightLinesPaddedWithZeros) {
    SeriesFile f;
    f.points = made_points(10);
    write_series(f);
    run(ten_points_answers("1"));

    const std::string expected =
        "   10\r\n"
        " 1.0000000E-06 2.0000000E-06 3.0000000E-06 4.0000000E-06 5.0000000E-06 6.0000000E-06"
        " 7.0000000E-06 8.0000000E-06 9.0000000E-06\r\n"
        " 1.0000000E-05" + repeat(ZERO, 8) + "\r\n"
        " 1.0100000E+02 1.0200000E+02 1.0300000E+02 1.0400000E+02 1.0500000E+02 1.0600000E+02"
        " 1.0700000E+02 1.0800000E+02 1.0900000E+02\r\n"
        " 1.1000000E+02" + repeat(ZERO, 8) + "\r\n" +
        title("Current diode (A)", "IDI (A)") + "\r\n" + COMMENT1 + "\r\n" + COMMENT2 + "\r\n";
    EXPECT_EQ(plot("01"), expected);
}

TEST_F(PostprocCurveFilesTest, TitleLineColumnsInEnglishAndGerman) {
    SeriesFile f;
    f.points = made_points(10);
    write_series(f);
    run(ten_points_answers("1"));
    const std::string english = testsupport::text_lines(plot("01"))[5];
    ASSERT_EQ(english.size(), 90u);
    EXPECT_EQ(english.substr(0, 17), "Current diode (A)");
    EXPECT_EQ(english.substr(41, 32), NAME);
    EXPECT_EQ(english.substr(83, 7), "IDI (A)");
    EXPECT_EQ(english.substr(73, 10), std::string(10, ' '));

    // LANG 1 switches the labels to German; quantity 8 shows it.
    postproc::LANG = 1;
    run(ten_points_answers("8"));
    EXPECT_EQ(testsupport::text_lines(plot("08"))[5], title("Spannung Basis / Gate (V)", "UG (V)"));
}

TEST_F(PostprocCurveFilesTest, FreeQuantityTakesLabelAndHeaderFromTheFile) {
    SeriesFile f;
    f.points = made_points(10);
    f.label = "Current anode short (A)";
    f.header = "IAN(A)";
    write_series(f);
    const std::string out = run(ten_points_answers("6"));
    // The menu entry takes its text from the file's label.
    EXPECT_NE(out.find("  6=Current anode short (A)"), std::string::npos);
    EXPECT_EQ(testsupport::text_lines(plot("06"))[5], title("Current anode short (A)", "IAN(A)"));

    // A blank label and header (the simulator's unknown code): a blank menu
    // entry and a title line without header.
    f.label = "";
    f.header = "";
    write_series(f);
    const std::string blank = run(ten_points_answers("6"));
    // A blank label shows as 40 blanks in the menu.
    EXPECT_NE(blank.find("\n  6=" + std::string(40, ' ') + "\n"), std::string::npos);
    EXPECT_EQ(testsupport::text_lines(plot("06"))[5], title("", ""));
}

// The count line carries the first and last values (201, 210). The title and comments come before
// the values, and the times go to their own 9T file.
TEST_F(PostprocCurveFilesTest, CommaLayoutOfTenPointsWithItsTimeAxisFile) {
    SeriesFile f;
    f.points = made_points(10);
    write_series(f);
    run(ten_points_answers("2"), ',');

    const std::string expected =
        "   10, 2.0100000E+02, 2.1000000E+02\r\n" + title("Power losses diode (W)", "PDIO (W)") + "\r\n" +
        COMMENT1 + "\r\n" + COMMENT2 + "\r\n"
        " 2.0100000E+02, 2.0200000E+02, 2.0300000E+02, 2.0400000E+02, 2.0500000E+02,"
        " 2.0600000E+02, 2.0700000E+02, 2.0800000E+02, 2.0900000E+02\r\n"
        " 2.1000000E+02,\r\n";
    EXPECT_EQ(plot("02"), expected);

    const std::string axis =
        "   10, 1.0000000E-06, 1.0000000E-05\r\n" + title("Time (s)", "t (s)") + "\r\n" + COMMENT1 + "\r\n" +
        COMMENT2 + "\r\n"
        " 1.0000000E-06, 2.0000000E-06, 3.0000000E-06, 4.0000000E-06, 5.0000000E-06,"
        " 6.0000000E-06, 7.0000000E-06, 8.0000000E-06, 9.0000000E-06\r\n"
        " 1.0000000E-05,\r\n";
    EXPECT_EQ(plot("9T"), axis);
    // The plain layout has no time-axis file.
    EXPECT_FALSE(has_plot("01"));
}

TEST_F(PostprocCurveFilesTest, CommaLayoutLineShapesByCount) {
    // count of points, expected value lines and whether the last ends in a comma
    struct Case {
        int points;
        std::size_t value_lines;
        std::size_t last_length;
    };
    // A full line is nine 14-character values joined by commas: 9*14+8 = 134. A short last line of
    // k values ends in a comma and is 15k long: 19 points leave one value (15), 17 leave eight
    // (120).
    for (const Case c : {Case{18, 2, 134}, Case{19, 3, 15}, Case{17, 2, 8 * 15}, Case{9, 1, 134}}) {
        SCOPED_TRACE(c.points);
        SeriesFile f;
        f.points = made_points(c.points);
        write_series(f);
        run(ten_points_answers("3"), ',');
        const auto lines = testsupport::text_lines(plot("03"));
        ASSERT_EQ(lines.size(), 4 + c.value_lines);
        // "   10" plus two ", value" parts: 5+15+15 = 35.
        EXPECT_EQ(lines[0].size(), 35u);
        for (std::size_t i = 4; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 134u);
        EXPECT_EQ(lines.back().size(), c.last_length);
        EXPECT_EQ(lines.back().back() == ',', c.last_length != 134);
    }
}

TEST_F(PostprocCurveFilesTest, CommaLayoutLeavesOutAQuantityThatIsZeroThroughout) {
    SeriesFile f;
    f.points = made_points(10);
    for (auto& p : f.points) p[7] = (p[0] < 5.0E-6) ? 1.0E-71 : -1.0E-75;  // quantity 7 below 1.0E-70
    write_series(f);
    // Quantity 7, then 1, then 0. The listing names both files although only 01 and 9T are
    // written.
    const std::string out = run("\n\n7\n1\n0\n\n", ',');
    EXPECT_NE(out.find(" Output of:\n " + plot_name("07") + "\n " + plot_name("01") + "\n"), std::string::npos);
    EXPECT_FALSE(has_plot("07"));
    EXPECT_TRUE(has_plot("01"));
    EXPECT_TRUE(has_plot("9T"));

    // The plain layout writes it like any other.
    run("\n\n7\n0\n\n");
    EXPECT_TRUE(has_plot("07"));
}

// With a three-digit exponent the E is dropped so the value stays 14 characters; neighbouring
// values run together.
TEST_F(PostprocCurveFilesTest, ThreeDigitExponentsLoseTheLetter) {
    SeriesFile f;
    f.points = made_points(10);
    f.points[0][5] = 1.0E-120;
    f.points[1][5] = -4.2E+102;
    write_series(f);
    run(ten_points_answers("5"));
    const auto lines = testsupport::text_lines(plot("05"));
    EXPECT_EQ(lines[3].substr(0, 28), " 1.0000000-120-4.2000000+102");
}

TEST_F(PostprocCurveFilesTest, CommentOneLosesItsCommasCommentTwoKeepsThem) {
    SeriesFile f;
    f.points = made_points(10);
    f.comment1 = "a,b,,c";
    f.comment2 = "x,y";
    write_series(f);
    run(ten_points_answers("4"), ',');
    const auto lines = testsupport::text_lines(plot("04"));
    EXPECT_EQ(lines[2], padded("a;b;;c", 72));
    EXPECT_EQ(lines[3], padded("x,y", 72));
    // The raw lines stay as read, for the comparison of the profile branch.
    EXPECT_EQ(std::string(postproc::KTM172.data(), 6), "a,b,,c");
}

// A directory at the plot file's path makes the open fail; the run reports IOSTAT, still writes
// quantity 3 and sets FAILED.
TEST_F(PostprocCurveFilesTest, PlotFileThatCannotBeOpenedIsReportedAndSkipped) {
    SeriesFile f;
    f.points = made_points(10);
    write_series(f);
    std::filesystem::create_directories(drive.host(plot_name("02")));
    const std::string out = run("\n\n2\n3\n0\n\n");
    const std::string fault = " Error during opening the output file\n " + plot_name("02") + "\n IOSTAT=";
    EXPECT_NE(out.find(fault), std::string::npos) << out;
    EXPECT_TRUE(has_plot("03"));
    EXPECT_TRUE(postproc::FAILED);
}

TEST_F(PostprocCurveFilesTest, TimeAxisFileThatCannotBeOpenedIsReported) {
    SeriesFile f;
    f.points = made_points(10);
    write_series(f);
    // Only the 9T open fails; the quantity's own file is still written.
    std::filesystem::create_directories(drive.host(plot_name("9T")));
    const std::string out = run(ten_points_answers("2"), ',');
    EXPECT_NE(out.find(" Error during opening the output file\n " + plot_name("9T") + "\n IOSTAT="), std::string::npos)
        << out;
    EXPECT_TRUE(has_plot("02"));
}

}  // namespace
}  // namespace curve_files_test
}  // namespace postproc_test
