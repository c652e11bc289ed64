// The 2-D viewer run as a whole on plot files of a temporary drive: start,
// inventory, mode question, reading, stops and the normal end.
#include <string>
#include <vector>

#include "tests/viewer2d/curvix_fixture.h"

namespace curvixtest {
namespace curvix_program_test {
namespace {

using curvix::CB2D;

// Each helper builds a curve of n points spaced 1e-7 s apart, with the value at index k taken from
// the lambda and the last argument as the quantity label; with ten points the current runs 100
// down to 10 A, the voltage 0 down to -450 V and the power 0 up to 180 W.
PlotFile current(int n = 10) { return curve(n, 1e-7, [](int k) { return 100.0 - 10.0 * k; }, "IDI (A)"); }
PlotFile voltage(int n = 10) { return curve(n, 1e-7, [](int k) { return -50.0 * k; }, "UDIO (V)"); }
PlotFile power(int n = 10) { return curve(n, 1e-7, [](int k) { return 20.0 * k; }, "PDIO (W)"); }

// No plot file is put, so the run must stop with status 1, and its last three lines must be the
// no-files message, the error line and the ENTER prompt in the chosen language; the single newline
// answers that prompt.
TEST_F(CurvixTest, EmptyPlotDirectoryStopsBeforeTheModeQuestion) {
    struct Case {
        int lang;
        const char* none;
        const char* error;
        const char* press;
    };
    // Language 2 is checked against the English texts and language 1 against the German ones;
    // every expected line keeps the leading blank the program writes.
    const Case cases[] = {{2, " No files on harddisk", " Error, End of KAVROP77;", " Press ENTER"},
                          {1, " Keine Dateien auf der Festplatte", " Fehler, Programmende;", " Druecken Sie EINGABE"}};
    for (const Case& c : cases) {
        const RunResult r = run("\n", c.lang);
        EXPECT_EQ(r.status, 1);
        const auto l = lines(r.output);
        ASSERT_GE(l.size(), 4u);
        EXPECT_EQ(l[l.size() - 3], c.none);
        EXPECT_EQ(l[l.size() - 2], c.error);
        EXPECT_EQ(l[l.size() - 1], c.press);
        // Counting both spellings of the mode prompt proves that the question is never reached in
        // either language.
        EXPECT_EQ(count(r.output, "enter:") + count(r.output, "Eingabe:"), 0);
    }
}

// Each input carries extra newlines for the later prompts, and asked is how often the mode
// question appeared: "Y" and "N" are refused and asked again, "yes" counts as y, and " y" is taken
// once as the default n.
TEST_F(CurvixTest, ModeQuestionTakesOnlyLowerCaseNOrY) {
    put(1, current());
    put(3, voltage());
    struct Case {
        const char* input;
        char mode;
        int asked;
    };
    // Tracing "x\n?\ny": "x" and "?" are refused, so the question is shown three times before y is
    // taken.
    const Case cases[] = {{"\n\n\n", 'n', 1},         {"Y\nN\n\n\n", 'n', 3},  {"yes\n\n\n", 'y', 1},
                          {"x\n?\ny\n\n\n", 'y', 3}, {" y\n\n\n", 'n', 1},    {"n\n\n\n", 'n', 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const RunResult r = run(c.input);
        EXPECT_EQ(r.status, 0) << r.output;
        // The mode is read from the shared block after the run, so the run must leave that block's
        // state in place.
        EXPECT_EQ(CB2D.MODE, c.mode);
        EXPECT_EQ(count(r.output, " enter:\n"), c.asked);
    }
}

// Language 1 must show the German mode question with its two choices, and the German normal-end
// text.
TEST_F(CurvixTest, GermanBuildAsksTheModeInGerman) {
    put(1, current());
    const RunResult r = run("\n\n\n", 1);
    EXPECT_NE(r.output.find(" Eingabe:\n n = eine ASCII-Datei lesen (Voreinstellung=n)\n"
                            " y = zwei ASCII-Dateien fuer ui-Kennl.: u=f(i)\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(" Normales Ende von CURVIX\n Druecken Sie EINGABE"), std::string::npos);
}

// Files 05, 01 and 03 are put out of order, and the inventory must hold them ascending in
// FILENO(1..3) with NFILES 3.
TEST_F(CurvixTest, ModeNListsFilesInOrderAndWritesNineColumns) {
    put(5, curve(10, 1e-7, [](int k) { return 7.0 * k; }, "UC (V)"));
    put(1, current());
    put(3, voltage());
    const RunResult r = run("\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(CB2D.NFILES, 3);
    EXPECT_EQ(CB2D.FILENO(1), 1);
    EXPECT_EQ(CB2D.FILENO(2), 3);
    EXPECT_EQ(CB2D.FILENO(3), 5);
    EXPECT_NE(r.output.find(" C:\\Kavro_win\\Kavro_plot\\CURVIX03.PLT = Voltage diode (V)"), std::string::npos);
    // The data file name carries an exact date and time stamp, and so does the PNG name checked
    // below.
    const std::string data = drive.read_file(PLOT_DIR + "DATA2D-2024.07.05-09.30.DAT");
    const auto rec = lines(data);
    ASSERT_EQ(rec.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        std::string line = rec[static_cast<std::size_t>(k)];
        // A record is nine fields of 14 characters joined by commas: 9*14 + 8 = 134, so field f
        // starts at 15*f.
        ASSERT_EQ(line.size(), 134u);
        std::vector<double> v;
        std::size_t at = 0;
        for (int f = 0; f < 9; ++f) {
            v.push_back(std::stod(line.substr(at, 14)));
            if (f < 8) {
                EXPECT_EQ(line[at + 14], ',');
            }
            at += 15;
        }
        // Column 0 is the time k*1e-7, and columns 1 to 3 follow the file order 01, 03, 05.
        EXPECT_DOUBLE_EQ(v[0], k * 1e-7);
        EXPECT_DOUBLE_EQ(v[1], 100.0 - 10.0 * k);
        // The voltages went through the voltage factor for the drawing.
        EXPECT_NEAR(v[2], -50.0 * k, 1e-6);
        EXPECT_NEAR(v[3], 7.0 * k, 1e-6);
        // Columns 4 to 8 have no file behind them and must be written as exactly 0.
        for (int f = 4; f < 9; ++f) EXPECT_EQ(v[static_cast<std::size_t>(f)], 0.0);
    }
    EXPECT_NE(r.output.find(" Output files:\n C:\\Kavro_win\\Kavro_plot\\CURVIX-2024.07.05-09.30-YT.PNG\n"
                            " C:\\Kavro_win\\Kavro_plot\\DATA2D-2024.07.05-09.30.DAT\n"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(drive.exists(PLOT_DIR + "CURVIX-2024.07.05-09.30-YT.PNG"));
    EXPECT_NE(r.output.find(" Normal End of CURVIX\n Press ENTER"), std::string::npos);
}

TEST_F(CurvixTest, ModeYReadsOnlyFiles01And03) {
    // Eight files exist, and only file 03 is a voltage, so a mode-y run that lists more than two
    // files or picks the wrong voltage would fail.
    for (int nn = 1; nn <= 8; ++nn) put(nn, nn == 3 ? voltage() : current());
    const RunResult r = run("y\n\n\n");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, ".PLT = "), 2);
    EXPECT_NE(r.output.find("CURVIX01.PLT = Current diode (A)"), std::string::npos);
    EXPECT_NE(r.output.find("CURVIX03.PLT = Voltage diode (V)"), std::string::npos);
    // IU is checked as 3, the number of the voltage file in mode y.
    EXPECT_EQ(CB2D.IU, 3);
    // Two numbers per record: the current as read and the voltage.
    const auto rec = lines(drive.read_file(PLOT_DIR + "DATA2D-2024.07.05-09.30.DAT"));
    ASSERT_EQ(rec.size(), 10u);
    // At k = 2 the current is 100 - 20 = 80 and the voltage -50*2 = -100, each written in E format
    // with seven decimals.
    EXPECT_EQ(rec[2], " 8.0000000E+01,-1.0000000E+02");
    EXPECT_TRUE(drive.exists(PLOT_DIR + "CURVIX-2024.07.05-09.30-UI.PNG"));
}

TEST_F(CurvixTest, ModeYWithoutFile03Stops) {
    put(1, current());
    // Only two newlines are given, because the run stops at the read error before the range
    // question.
    const RunResult r = run("y\n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("\n \n Read error of the input file 03\n Error, End of KAVROP77;\n Press ENTER"),
              std::string::npos)
        << r.output;
}

// Each case writes raw plain-layout files and expects a stop before the range dialogue, so "tmin="
// never shows.
TEST_F(CurvixTest, ReaderChecksStopBeforeValuesAreRead) {
    struct Case {
        const char* name;
        std::function<void(CurvixTest&)> files;
        const char* message;
        int lists;  // list lines written before the stop
    };
    // self_put returns a setter that writes file nn in the plain layout with count n; the default
    // AS_MANY_AS_VALUES keeps the count equal to the values.
    auto self_put = [](int nn, PlotFile f, int n = AS_MANY_AS_VALUES) {
        return [nn, f, n](CurvixTest& t) { t.put_raw(nn, plain_layout(f, n)); };
    };
    // A count of 0, 25001, -3 or "abc" is refused, while 25000 is accepted in a later test. In
    // "counts differ", file 01 is listed before file 02 fails with 499 points against 500.
    const Case cases[] = {
        {"no file 01", [&](CurvixTest& t) { self_put(2, power())(t); self_put(3, voltage())(t); },
         " First file must be diode current.", 1},
        {"counts differ", [&](CurvixTest& t) { self_put(1, current(500))(t); self_put(2, power(499))(t); },
         " Files are not from the same simulation.", 2},
        {"count 0", [&](CurvixTest& t) { self_put(1, current(), 0)(t); }, " Read error of the input file", 1},
        {"count 25001", [&](CurvixTest& t) { self_put(1, current(), 25001)(t); }, " Read error of the input file", 1},
        {"count negative", [&](CurvixTest& t) { self_put(1, current(), -3)(t); }, " Read error of the input file", 1},
        {"count no number", [](CurvixTest& t) { t.put_raw(1, "  abc\r\n"); }, " Read error of the input file", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plot files CURVIX01 to CURVIX08 are removed first, so no file of an earlier case is
        // left over.
        for (int nn = 1; nn <= 8; ++nn) std::remove(drive.host(plot_name(nn)).c_str());
        c.files(*this);
        const RunResult r = run("\n\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(count(r.output, ".PLT = "), c.lists);
        EXPECT_NE(r.output.find(std::string("\n \n") + c.message + "\n Error, End of KAVROP77;\n Press ENTER"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("tmin="), std::string::npos);
    }
}

TEST_F(CurvixTest, ValueThatIsNoFiniteNumberIsRefused) {
    // Each bad value is padded to 14 characters, so the field width and the rest of the layout
    // stay intact.
    for (const char* bad : {"           NaN", "      Infinity", "     -Infinity"}) {
        std::string text = plain_layout(current(3));
        // The position is the start of the second line plus 14, which skips the first 14-character
        // field of that line.
        text.replace(text.find("\r\n") + 2 + 14, 14, bad);  // the second time
        put_raw(1, text);
        const RunResult r = run("\n\n");
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_NE(r.output.find(" Read error of the input file\n"), std::string::npos) << r.output;
    }
}

// A truncated or garbled file must end with the file-name line followed by the IOSTAT report, and
// the range dialogue must never start.
TEST_F(CurvixTest, MalformedFileEndsWithTheFileFacilityReport) {
    const std::string good = plain_layout(current(3));
    const std::size_t title_at = good.find("Quantity");
    ASSERT_NE(title_at, std::string::npos);
    const std::string past_end = " IOSTAT=  57 Attempt to read past end-of-file\n";
    const std::string no_number = " IOSTAT=  52 Invalid character in field\n";
    const struct {
        std::string bytes, report;
    } cases[] = {
        {good.substr(0, title_at), past_end},                         // ends before the text lines
        {good.substr(0, good.find("\r\n", title_at) + 2), past_end},  // ends after the title line
        {good.substr(0, good.rfind(" second")), past_end},            // ends before comment line 2
        {"    3\r\n 1.0000000E+00 xx\r\n", no_number},                // a field that is no number
        {"    3\r\n", past_end},                                      // no values at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        put_raw(1, c.bytes);
        const RunResult r = run("\n\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(" C:\\Kavro_win\\Kavro_plot\\CURVIX01.PLT\n" + c.report), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("\n Error, End of KAVROP77;\n Press ENTER"), std::string::npos);
        EXPECT_EQ(r.output.find("tmin="), std::string::npos);
    }
}

TEST_F(CurvixTest, ReaderTakesCountsUpToTheLimitAndShortRecords) {
    // 25000 points are accepted; N = 10 fills two records per block.
    put(1, curve(25000, 1e-9, [](int k) { return k % 7; }, "IDI (A)"));
    RunResult r = run("\n\n\n");
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
    EXPECT_EQ(CB2D.NPT, 25000);
    EXPECT_DOUBLE_EQ(CB2D.YVAL(1, 25000), 24999 % 7);

    const std::string ten = plain_layout(current(10));
    // The ten-point file is expected to take eight lines, as the sum spells out.
    EXPECT_EQ(lines(ten).size(), 1u + 2 + 2 + 3);
    put_raw(1, ten);
    r = run("\n\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("\n \n nt=    10\n \n"), std::string::npos) << r.output;
    // Indices start at 1: TVAL(10) is 9*1e-7, and YVAL(1, 10) is 100 - 10*9 = 10.
    EXPECT_DOUBLE_EQ(CB2D.TVAL(10), 9e-7);
    EXPECT_DOUBLE_EQ(CB2D.YVAL(1, 10), 10.0);

    // Text records of LF only and shorter than 90 characters are padded.
    std::string lf = plain_layout(current(2));
    // Dropping the first character of each CRLF leaves every line ending in LF alone.
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    put_raw(1, lf);
    r = run("\n\n\n");
    EXPECT_EQ(r.status, 0);
    // " second comment" has 15 characters, and the 75 blanks pad it to 90.
    EXPECT_EQ(CB2D.COMNT2.str(), std::string(" second comment") + std::string(75, ' '));
}

// UNITCH takes the character before ")" in the title; a title of 90 blanks or "x" leaves the unit
// blank, and "A)" works even at two characters.
TEST_F(CurvixTest, UnitLetterStandsBeforeTheClosingParenthesis) {
    struct Case {
        std::string title;
        char unit;
    };
    const Case cases[] = {{title_line("Power losses diode (W)", "PDIO (W)"), 'W'},
                          {title_line("Voltage base / gate (V)", "UG (V)"), 'V'},
                          {std::string(90, ' '), ' '},
                          {"x", ' '},
                          {"A)", 'A'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        PlotFile f = current(3);
        f.title = c.title;
        put(1, f);
        const RunResult r = run("\n\n\n");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(CB2D.UNITCH(1), c.unit);
    }
}

}  // namespace
}  // namespace curvix_program_test
}  // namespace curvixtest
