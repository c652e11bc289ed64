// Closing a plot: the device's end records, the end-of-run protocol, the
// message box and the wait code of the screen's page end.
#include "plotlib/life/close_plot.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plotlib/core/library_version.h"
#include "plotlib/core/state.h"
#include "plotlib/core/warnings.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/gravex.h"
#include "plotlib/life/entries.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_size_limit.h"

namespace close_plot_test {

namespace {

using coretest::PlotSession;
using coretest::StdoutCapture;
using testsupport::text_lines;

// A space and 66 angle brackets make 67 characters, the width every line of the box is checked for
// below.
const std::string kRule = " " + std::string(66, '<');

// resize pads with spaces up to n and also cuts longer text down to n, so every field keeps its
// width. This is how the 64-character file name ends up showing only 48 characters.
std::string padded(std::string text, std::size_t n) {
    text.resize(n, ' ');
    return text;
}

// The fixed parts are 15, 12, 14 and 4 characters. With 10 for the vectors and 8 for the warnings,
// a four-letter format gives 15+10+12+8+14+4+4 = 67.
std::string counts_line(const std::string& vectors, const std::string& warnings, const std::string& format) {
    return " <<  Vectors : " + padded(vectors, 10) + "  Warnings: " + padded(warnings, 8) + "  Fileformat: " + format +
           "  <<";
}

// The frame is 5 + 58 + 4 = 67 characters. "Metafile: " takes 10 of the 58, which leaves 48 for
// the file name.
std::string wide_line(const std::string& text) { return " <<  " + padded(text, 58) + "  <<"; }

// The six (or more) lines of the box as they appear on standard output.
std::vector<std::string> box_lines(const std::string& out) {
    // The box opens with a newline and closes with two. Only the first empty line and all trailing
    // empty lines are dropped, so an empty line inside the box would still count.
    std::vector<std::string> lines = text_lines(out);
    // The box starts with a newline and ends with two.
    if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The fixture adds nothing to PlotSession; every test gets the session's fresh state and
// directory.
class ClosePlot : public PlotSession {};

// No metafl call is made, so the default format is used: GRMT into gravex.met on the DA4L page.
// The date and time come from the session's clock, which VersionDateAndTime shows at its start.
TEST_F(ClosePlot, DefaultPlotWritesGrametAndTheSixProtocolLines) {
    StdoutCapture out;
    plotlib::grvini();
    plotlib::grvfin();
    const std::string text = out.text();
    // Checked on the raw output, because box_lines strips these newlines.
    EXPECT_EQ(text.substr(0, 2), "\n ");
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    const std::vector<std::string> lines = box_lines(text);
    const std::vector<std::string> expected = {
        kRule,
        " <<                END OF GRAVEX / VERSION 11.5                  <<",
        " <<  Date    : 11.12.2026  Time    : 10:20:30  Pageformat: DA4L  <<",
        counts_line("0", "0", "GRMT"),
        wide_line("Metafile: gravex.met"),
        kRule,
    };
    EXPECT_EQ(lines, expected);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 67u) << line;

    const std::string file = read("gravex.met");
    // The page of 2969 x 2099 units heads the file as 29.7 and 21.0, in two right-aligned fields
    // of ten characters.
    EXPECT_EQ(file.substr(0, 21), "      29.7      21.0\n");
    ASSERT_GE(file.size(), 11u);
    EXPECT_EQ(file.substr(file.size() - 11), " 9.0000000\n");
    // After a good close the plot is at level 0 and marked finished, and both the file and the
    // record buffer are released.
    EXPECT_EQ(state().level, 0);
    EXPECT_EQ(state().finished, 1);
    EXPECT_EQ(state().plotFile, nullptr);
    EXPECT_EQ(state().recordBuffer, nullptr);
}

// VIRT writes no file, so its metafile line has an empty name. HPA4 has NaNs, so its box gains a
// NaN line between the counts and the file.
TEST_F(ClosePlot, ProtocolLinesShowTheCountsAndTheFile) {
    struct Case {
        const char* keyword;
        int vectors, warnings, nans;
        // These are the lines from the fourth one up to, but not including, the closing rule.
        std::vector<std::string> lines;  // lines 4 and following, without the rule
    } cases[] = {
        {"VIRT", 12, 1, 0, {counts_line("12", "1", "VIRT"), wide_line("Metafile: ")}},
        {"HPA4", 1234567890, 0, 3,
         {counts_line("1234567890", "0", "HPA4"), " <<  NaN     : " + padded("3", 48) + "  <<",
          wide_line("Metafile: gravex.hpg")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        plotlib::metafl(c.keyword);
        std::string text;
        {
            StdoutCapture out;
            plotlib::grvini();
            plotlib::LibraryState& s = state();
            if (s.level != 1) continue;
            for (int i = 0; i < c.warnings; ++i) plotlib::qqwarn(s, 1);
            // Level -1 marks a note. The Warnings field must therefore show only the c.warnings
            // calls of level 1.
            plotlib::qqwarnt(s, -1, "a note");  // notes are not counted
            // The counts are set by hand. 1234567890 fills the ten-character vectors field
            // exactly.
            s.vectorCount = c.vectors;
            s.nanCount = c.nans;
            // Only what grvfin prints is kept, so grvini's part of standard output does not reach
            // box_lines.
            const std::size_t before = out.text().size();
            plotlib::grvfin();
            text = out.text().substr(before);
        }
        ASSERT_EQ(state().level, 0);
        std::vector<std::string> lines = box_lines(text);
        // Four lines are always there: the rule, the title, the date line and the closing rule.
        // The case adds its own lines to these.
        ASSERT_EQ(lines.size(), 4 + c.lines.size()) << text;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end() - 1), c.lines);
        for (const std::string& line : lines) EXPECT_EQ(line.size(), 67u) << line;
    }
    // VIRT wrote no file.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) files.push_back(entry.path().filename());
    // Only HPA4's file is in the directory; VIRT created none.
    EXPECT_EQ(files, std::vector<std::string>{"gravex.hpg"});
}

// 60 letters plus ".met" give 64 characters, which is more than the 48 the metafile line has room
// for.
TEST_F(ClosePlot, LongFileNameShowsItsFirst48Characters) {
    const std::string name = std::string(60, 'p') + ".met";
    plotlib::setfil(name.c_str());
    StdoutCapture out;
    plotlib::grvini();
    plotlib::grvfin();
    const std::vector<std::string> lines = box_lines(out.text());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], " <<  Metafile: " + name.substr(0, 48) + "  <<");
}

// Switching the protocol off after grvini still silences all of standard output for this plot.
TEST_F(ClosePlot, ProtocolOffPrintsNothing) {
    StdoutCapture out;
    plotlib::grvini();
    plotlib::errmod("PROTOCOL", "OFF");
    plotlib::grvfin();
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(state().level, 0);
}

// A warning unit of 0 sends the box nowhere.
TEST_F(ClosePlot, NoWarningOutputNoProtocol) {
    StdoutCapture out;
    plotlib::grvini();
    state().warningUnit = 0;
    plotlib::grvfin();
    EXPECT_EQ(out.text(), "");
}

// Without an open plot, grvfin only warns. The finished flag stays 0 and the level in brackets is
// the current one.
TEST_F(ClosePlot, GrvfinAtLevel0WarnsAndDoesNothing) {
    StdoutCapture out;
    plotlib::grvfin();
    EXPECT_EQ(out.text(), " <<<< Warning 3: Incorrect level in grvfin!   (0)\n");
    EXPECT_EQ(state().finished, 0);
}

// HPGL and HPA2 both write gravex.hpg, so the file mode DELETE is set before each open.
TEST_F(ClosePlot, FileEndsOfEveryTextFormat) {
    struct Case {
        const char* keyword;
        const char* file;
        const char* ending;
    } cases[] = {
        {"GRMT", "gravex.met", " 9.0000000\n"},
        {"HPGL", "gravex.hpg", "PU0,0;\n"},
        {"HPA2", "gravex.hpg", "PU0,0;\n"},
        {"JAVA", "gravex.java", "  }\n}\n"},
    };
    StdoutCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        plotlib::metafl(c.keyword);
        plotlib::filmod("DELETE");
        plotlib::grvini();
        ASSERT_EQ(state().level, 1);
        plotlib::grvfin();
        const std::string file = read(c.file);
        const std::string ending = c.ending;
        ASSERT_GE(file.size(), ending.size());
        EXPECT_EQ(file.substr(file.size() - ending.size()), ending);
    }
}

TEST_F(ClosePlot, HpglLinesStayWithin80Characters) {
    StdoutCapture quiet;
    plotlib::metafl("HPA4");
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    // For HPA4 the page height of 2099 units maps onto 7600 device units.
    EXPECT_DOUBLE_EQ(state().deviceScale, 7600.0 / 2099);
    // Coordinates are wrapped into the page by the modulo. Every third call passes code 3, the
    // others code 2, so many short records are produced.
    for (int i = 0; i < 500; ++i) plotlib::qqdrwlin(state(), (i * 37) % 2969, (i * 53) % 2099, i % 3 == 0 ? 3 : 2);
    plotlib::grvfin();
    const std::vector<std::string> lines = text_lines(read("gravex.hpg"));
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines.front(), " SP1;");
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    const std::string& last = lines.back();
    ASSERT_GE(last.size(), 6u);
    EXPECT_EQ(last.substr(last.size() - 6), "PU0,0;");
}

// A plot file whose last bytes cannot be written (here: the file size limit
// of the process) is reported, not passed off as a finished plot: no file of
// its name is left, nor its temporary file.
TEST_F(ClosePlot, LostPlotBytesGiveWarning36) {
    // Two hundred segments give more bytes than the 200-byte limit set below can hold once grvfin
    // writes them out.
    StdoutCapture out;
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    for (int i = 0; i < 200; ++i) plotlib::qqdrwlin(state(), i, i, 2);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, going past the limit makes the write fail instead of killing the test
    // process.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    plotlib::grvfin();
    // The limit and the handler are restored straight after the close, so later writes in this and
    // other tests are not cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    // The first 55 characters are exactly the warning line, with the file name in brackets.
    EXPECT_EQ(out.text().substr(0, 55), " <<<< Warning 36: File error in grvfin!   (gravex.met)\n");
    EXPECT_EQ(state().level, 0);
    EXPECT_EQ(state().plotFile, nullptr);
    EXPECT_FALSE(exists("gravex.met"));
    EXPECT_TRUE(testsupport::partial_files(".").empty());
}

// The four DELAY cases all end in 4. The INT_MAX delay gives 2147483644, the largest int with that
// last digit.
TEST_F(ClosePlot, WaitCodeOfThePageEnd) {
    struct Case {
        const char* mode;
        const char* key;
        int delaySeconds;  // winopt DELA, -1 none
        int code;
    } cases[] = {
        {"FULL", "NONE", -1, 0},
        {"NOERASE", "RETURN", -1, 11},
        {"NOHOLD", "ESCAPE", -1, 23},
        {"NOMB", "NONE", -1, 5},
        {"DELAY", "RETURN", 3, 30004},
        {"DELAY", "NONE", -1, 100004},  // the default 10 s
        {"DELAY", "NONE", INT_MAX, 2147483644},
    };
    StdoutCapture quiet;
    plotlib::grvini();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The delay is reset before each case, so a delay set by one case cannot leak into the
        // next one. The DELAY/NONE case relies on the 10 s default.
        state().waitDelay = 10000;
        plotlib::winmod(c.mode);
        plotlib::winkey(c.key);
        if (c.delaySeconds >= 0) plotlib::winopt(c.delaySeconds, "DELA");
        EXPECT_EQ(plotlib::qqwaitcod(state()), c.code);
    }
    // A delay set past the clamp by hand still gives a code that fits.
    state().waitDelay = INT_MAX;
    EXPECT_EQ(plotlib::qqwaitcod(state()), 2147483644);
    plotlib::grvfin();
}

// In window mode with PROT FILE, the box goes to gravex.err instead of standard output. Afterwards
// the error file is closed and none is kept, and the warning unit is back at 6.
TEST_F(ClosePlot, ProtocolIntoTheErrorFile) {
    StdoutCapture out;
    plotlib::grvini();
    plotlib::errmod("PROT", "FILE");
    state().windowMode = 1;
    plotlib::grvfin();
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(state().errorFileOpen, 0);
    EXPECT_EQ(state().errorFileKept, nullptr);
    EXPECT_EQ(state().warningUnit, 6);
    const std::vector<std::string> lines = box_lines(read("gravex.err"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], wide_line("Metafile: gravex.met"));

    // The next plot finds no closed file left behind.
    state().windowMode = 0;
    plotlib::grvini();
    EXPECT_EQ(state().errorFile, nullptr);
    EXPECT_EQ(state().warningUnit, 6);
    plotlib::grvfin();
}

TEST_F(ClosePlot, ErrorFileOpenDuringThePlotAddsItsLine) {
    StdoutCapture out;
    plotlib::grvini();
    plotlib::errmod("PROT", "FILE");
    state().windowMode = 1;
    // Here the error file is already open when grvfin runs, so the box gets an Err-file line as
    // well as the Metafile line.
    plotlib::qqwarn(state(), 1);  // opens the error file
    ASSERT_EQ(state().errorFileOpen, 1);
    plotlib::grvfin();
    EXPECT_EQ(out.text(), "");
    const std::string err = read("gravex.err");
    EXPECT_NE(err.find(" <<<< Warning 1: Negative parameter in test!"), std::string::npos);
    const std::vector<std::string> lines = text_lines(err);
    const std::string metafile = wide_line("Metafile: gravex.met");
    const std::string errfile = wide_line("Err-file: gravex.err");
    bool sawMetafile = false, sawErrfile = false;
    for (const std::string& line : lines) {
        sawMetafile = sawMetafile || line == metafile;
        sawErrfile = sawErrfile || line == errfile;
    }
    EXPECT_TRUE(sawMetafile);
    EXPECT_TRUE(sawErrfile);
}

// In window mode, standard output stays empty and the box text goes to standard error, headed by
// the routine's name.
TEST_F(ClosePlot, WindowModeShowsAMessageBoxOnStandardError) {
    StdoutCapture out;
    plotlib::grvini();
    state().windowMode = 1;
    state().vectorCount = 4;
    testing::internal::CaptureStderr();
    plotlib::grvfin();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err,
              "grvfin\n"
              "           END OF GRAVEX / VERSION 11.5   \n"
              "\n Date          : 11.12.2026"
              "\n Time          : 10:20:30"
              "\n Pageformat: DA4L"
              "\n Vectors      : 4"
              "\n Warnings  : 0"
              "\n Fileformat  : GRMT"
              "\n Metafile     : gravex.met\n");
}

// qqprotmb is called without an open plot. The XWIN format leaves out the metafile line, and the
// NaN count of 2 puts a NaN line just before the warnings.
TEST_F(ClosePlot, MessageBoxOfTheScreenHasNoMetafileLine) {
    plotlib::LibraryState& s = state();
    std::strcpy(s.fileFormat, "XWIN");
    s.protocolMode = 1;
    s.nanCount = 2;
    testing::internal::CaptureStderr();
    plotlib::qqprotmb(s, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Metafile"), std::string::npos);
    EXPECT_NE(err.find("\n NaN          : 2\n Warnings  : 0"), std::string::npos);
}

TEST_F(ClosePlot, VersionDateAndTime) {
    EXPECT_EQ(plotlib::qqvers(), 11.5);
    EXPECT_EQ(plotlib::qqpatch(), 0);
    EXPECT_STREQ(plotlib::qqdate(), "11.12.2026");
    EXPECT_STREQ(plotlib::qqtime(), "10:20:30");
    // Once the clock source is replaced, both strings follow it with zero-padded fields:
    // day.month.year and hour:minute:second.
    platform::set_clock_source([] { return platform::LocalDateTime{2027, 1, 2, 3, 4, 5, 0}; });
    EXPECT_STREQ(plotlib::qqdate(), "02.01.2027");
    EXPECT_STREQ(plotlib::qqtime(), "03:04:05");
}

// The blank-padded six-character keyword "JAVA  " comes out as JAVA. The counts line keeps its
// usual width, and Fileformat starts at column 47.
TEST_F(ClosePlot, ThroughTheProgramsEntries) {
    std::string text;
    {
        StdoutCapture out;
        METAFL(TextDescriptor{"JAVA  ", 6});
        GRVINI();
        GRVFIN();
        text = out.text();
    }
    const std::vector<std::string> lines = box_lines(text);
    ASSERT_EQ(lines.size(), 6u) << text;
    EXPECT_EQ(lines[3].substr(47), "Fileformat: JAVA  <<");
    EXPECT_EQ(lines[4], wide_line("Metafile: gravex.java"));
    EXPECT_TRUE(exists("gravex.java"));
}

}  // namespace

}  // namespace close_plot_test
