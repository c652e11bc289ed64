/*
 * Checks the library's warning routines through what they visibly do: each case captures standard
 * output around one call and compares the exact text written and how much the state's warningCount
 * changed. qqkeyw, and filmod and errmod, which use the same keyword rule in these cases, are
 * checked for the index they return and the state fields they set. The writers qqwarn, qqwarni,
 * qqwarns and qqwarnt are checked for line format, length limit, counting and suppression.
 * qqdatchk and qqleap are checked against calendar rules, and window mode and errorFileMode are
 * checked for sending output into gravex.err. Tests share the fixture's library state, and some
 * reset it between cases so earlier settings do not carry over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "library_fixture.h"
#include "plotlib/axes/calendar.h"
#include "plotlib/core/state.h"
#include "plotlib/core/warnings.h"
#include "plotlib/gravex.h"

namespace warnings_test {

namespace {

using coretest::LibraryTest;
using coretest::StdoutCapture;
using plotlib::LibraryState;

// Reads the whole file in binary mode so line endings are compared byte for byte; a file that
// cannot be opened gives an empty string.
std::string read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class WarningsTest : public LibraryTest {
protected:
    // A record inside a plot, so that routines acting at every level do not
    // add the level warning.
    LibraryState& open_state() {
        // The level is written into the fixture's state itself, so it stays at 1 for every later
        // use of state() in the same test.
        LibraryState& s = state();
        s.level = 1;
        return s;
    }
};

// Entry 0 is a single blank, which is also the text printed for numbers that have no entry of
// their own (see TextOfNumbers).
TEST_F(WarningsTest, TableHasItsTexts) {
    EXPECT_STREQ(plotlib::warningTable[0], " ");
    EXPECT_STREQ(plotlib::warningTable[1], "Negative parameter");
    EXPECT_STREQ(plotlib::warningTable[36], "File error");
    EXPECT_STREQ(plotlib::warningTable[39], "Too many pages for CGM file (max. length 327 cm)");
    EXPECT_STREQ(plotlib::warningTable[53], "Not enough memory");
    EXPECT_STREQ(plotlib::warningTable[58], "Array is out of screen");
}

TEST_F(WarningsTest, KeywordMatching) {
    struct Case {
        const char* list;
        int count;
        const char* arg;
        int index;
        const char* output;
    };
    // Entries are four characters separated by '+', and count limits how many are searched. Only
    // the argument's first four characters are compared, ignoring ASCII case, so "DELETE" matches
    // DELE while the shorter "DEL" does not. With count 3, "VERS" (the fourth entry) is not found.
    // The returned index starts at 1, and 0 means no match together with warning 2 naming the
    // argument.
    const Case cases[] = {
        {"COUN+DELE+BREA+VERS", 4, "dele", 2, ""},
        {"COUN+DELE+BREA+VERS", 4, "DELETE", 2, ""},
        {"COUN+DELE+BREA+VERS", 4, "vErSiOn", 4, ""},
        {"COUN+DELE+BREA+VERS", 4, "DEL", 0, " <<<< Warning 2: Incorrect parameter in test!   (DEL)\n"},
        {"COUN+DELE+BREA+VERS", 3, "VERS", 0, " <<<< Warning 2: Incorrect parameter in test!   (VERS)\n"},
        {"OFF +ON  +FILE", 3, "ON", 2, ""},
        {"OFF +ON  +FILE", 3, "off", 1, ""},
        {"OFF +ON  +FILE", 3, "OFF ", 1, ""},
        {"OFF +ON  +FILE", 3, "FILE", 3, ""},
        {"OFF +ON  +FILE", 3, "OFFX", 0, " <<<< Warning 2: Incorrect parameter in test!   (OFFX)\n"},
        {"OFF +ON  +FILE", 3, "", 0, " <<<< Warning 2: Incorrect parameter in test!   ()\n"},
        {"WARN+CHEC+PROT+ALL ", 4, "all", 4, ""},
        {"TOP ", 1, "TOP", 1, ""},
        // A list ending inside an entry or before `count` entries: the
        // terminator ends it, and no blank entry is made up behind it.
        {"OFF +ON", 3, "on", 2, ""},
        {"OFF +ON", 3, "FILE", 0, " <<<< Warning 2: Incorrect parameter in test!   (FILE)\n"},
        {"ABCD+", 2, "", 0, " <<<< Warning 2: Incorrect parameter in test!   ()\n"},
        // Only ASCII letters change case.
        {"\xc4RGE+\xe4RGE", 2, "\xe4rge", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.arg);
        LibraryState& s = state();
        // The state is shared by every case, so the count is compared as a difference rather than
        // as an absolute value.
        const int before = s.warningCount;
        int index = -1;
        std::string out;
        {
            StdoutCapture capture;
            index = plotlib::qqkeyw(s, c.list, c.count, c.arg);
            out = capture.text();
        }
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(out, c.output);
        // A failed match counts exactly one warning; a match counts none.
        EXPECT_EQ(s.warningCount - before, c.index == 0 ? 1 : 0);
    }
}

// filmod stores the matched keyword's index minus one, so "dele", the second entry, gives mode 1;
// a rejected keyword leaves mode 0 and writes warning 2.
TEST_F(WarningsTest, FilmodKeywords) {
    struct Case {
        const char* arg;
        int mode;
        const char* output;
    };
    const Case cases[] = {
        {"dele", 1, ""},
        {"DEL", 0, " <<<< Warning 2: Incorrect parameter in filmod!   (DEL)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        // Resetting between cases stops the mode set by "dele" from reaching the "DEL" case.
        coretest::reset_library_state();
        std::string out;
        {
            StdoutCapture capture;
            plotlib::filmod(c.arg);
            out = capture.text();
        }
        EXPECT_EQ(plotlib::qqthrst()->fileExistsMode, c.mode);
        EXPECT_EQ(out, c.output);
    }
}

TEST_F(WarningsTest, Errmod) {
    struct Case {
        const char* item;
        const char* mode;
        int warningsOn, checkMode, protocolMode;
        const char* output;
    };
    const char* const badFile = " <<<< Warning 2: Incorrect parameter in errmod!   (FILE)\n";
    // FILE is accepted only for PROT, where it sets protocolMode to 2; with WARN or ALL it is
    // rejected and all three fields stay unchanged. "protocol" matches by its first four letters.
    // When both the item and the mode are bad, two warnings appear, the item's first.
    const Case cases[] = {
        {"PROT", "FILE", 1, 1, 2, ""},
        {"protocol", "off", 1, 1, 0, ""},
        {"WARN", "OFF", 0, 1, 1, ""},
        {"CHEC", "OFF", 1, 0, 1, ""},
        {"ALL", "OFF", 0, 0, 0, ""},
        {"WARN", "FILE", 1, 1, 1, badFile},
        {"ALL", "FILE", 1, 1, 1, badFile},
        {"XXXX", "ON", 1, 1, 1, " <<<< Warning 2: Incorrect parameter in errmod!   (XXXX)\n"},
        {"XXXX", "FILE", 1, 1, 1,
         " <<<< Warning 2: Incorrect parameter in errmod!   (XXXX)\n"
         " <<<< Warning 2: Incorrect parameter in errmod!   (FILE)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.mode);
        // Level 1 keeps errmod from adding the level warning that the case before grvini expects.
        LibraryState& s = open_state();
        // All three fields start at 1 in each case, so each expected triple shows only what that
        // single call changed.
        s.warningsOn = 1;
        s.checkMode = 1;
        s.protocolMode = 1;
        std::string out;
        {
            StdoutCapture capture;
            plotlib::errmod(c.item, c.mode);
            out = capture.text();
        }
        EXPECT_EQ(s.warningsOn, c.warningsOn);
        EXPECT_EQ(s.checkMode, c.checkMode);
        EXPECT_EQ(s.protocolMode, c.protocolMode);
        EXPECT_EQ(out, c.output);
    }
}

// At level 0 errmod writes warning 3 with the level as value, yet it still applies the setting:
// protocolMode ends at 0.
TEST_F(WarningsTest, ErrmodBeforeGrviniActsAndWarns) {
    std::string out;
    {
        StdoutCapture capture;
        plotlib::errmod("PROT", "OFF");
        out = capture.text();
    }
    EXPECT_EQ(out, " <<<< Warning 3: Incorrect level in errmod!   (0)\n");
    EXPECT_EQ(plotlib::qqthrst()->protocolMode, 0);
}

// The line formats of the four writers.
TEST_F(WarningsTest, LineFormats) {
    struct Case {
        const char* name;
        std::function<void(LibraryState&)> call;
        const char* output;
        int counted;
    };
    // A value given as an integer or text follows the routine name inside "   (...)". qqwarnt
    // replaces the table text with its own. A negative number makes a note, which has no "Warning
    // n:" prefix and is not counted. Numbers without a table entry (0, 59, 75) print the blank
    // entry, leaving two spaces before "in".
    const Case cases[] = {
        {"integer", [](LibraryState& s) { plotlib::qqwarni(s, 2, -17); },
         " <<<< Warning 2: Incorrect parameter in test!   (-17)\n", 1},
        {"text", [](LibraryState& s) { plotlib::qqwarns(s, 36, "c:\\x.dat"); },
         " <<<< Warning 36: File error in test!   (c:\\x.dat)\n", 1},
        {"explicit", [](LibraryState& s) { plotlib::qqwarnt(s, 169, "Plotfile does exist"); },
         " <<<< Warning 169: Plotfile does exist in test!\n", 1},
        {"own text", [](LibraryState& s) { plotlib::qqwarn(s, 53); }, " <<<< Warning 53: Not enough memory in test!\n", 1},
        {"note", [](LibraryState& s) { plotlib::qqwarnt(s, -1, "Polygon too large"); },
         " <<<< Polygon too large in test!\n", 0},
        {"number 0", [](LibraryState& s) { plotlib::qqwarn(s, 0); }, " <<<< Warning 0:   in test!\n", 1},
        {"number 75", [](LibraryState& s) { plotlib::qqwarn(s, 75); }, " <<<< Warning 75:   in test!\n", 1},
        {"number 59", [](LibraryState& s) { plotlib::qqwarn(s, 59); }, " <<<< Warning 59:   in test!\n", 1},
        {"number 0 with value", [](LibraryState& s) { plotlib::qqwarni(s, 0, 5); },
         " <<<< Warning 0:   in test!   (5)\n", 1},
        {"stored text", [](LibraryState& s) {
             // 168 lies above 100, so its text comes from the stored text instead of the table.
             plotlib::qqerrtxt(s, "Plotfile cannot be deleted");
             plotlib::qqwarn(s, 168);
         },
         " <<<< Warning 168: Plotfile cannot be deleted in test!\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryState& s = state();
        const int before = s.warningCount;
        std::string out;
        {
            StdoutCapture capture;
            c.call(s);
            out = capture.text();
        }
        EXPECT_EQ(out, c.output);
        EXPECT_EQ(s.warningCount - before, c.counted);
    }
}

TEST_F(WarningsTest, TextOfNumbers) {
    LibraryState& s = state();
    plotlib::qqerrtxt(s, "stored");
    struct Case {
        int number;
        const char* text;
    };
    // 1 to 58 read the table; anything below 1 and 59 to 100 give the blank; 101 and above give
    // the text stored by qqerrtxt.
    const Case cases[] = {{-5, " "}, {0, " "}, {1, "Negative parameter"}, {58, "Array is out of screen"},
                          {59, " "}, {100, " "}, {101, "stored"}, {176, "stored"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_STREQ(plotlib::qqwtxt(s, c.number), c.text);
    }
}

TEST_F(WarningsTest, StoredTextIsCutAt80) {
    LibraryState& s = state();
    const std::string text(200, 'q');
    plotlib::qqerrtxt(s, text.c_str());
    // Of the 200 characters, only the first 80 are kept.
    EXPECT_EQ(std::string(s.errorText), std::string(80, 'q'));
}

TEST_F(WarningsTest, LongLinesAreCutButKeepTheirNewline) {
    LibraryState& s = state();
    const std::string text(300, 'a');
    std::string out;
    {
        StdoutCapture capture;
        plotlib::qqwarns(s, 2, text.c_str());
        plotlib::qqwarnt(s, -1, text.c_str());
        out = capture.text();
    }
    // Each written line, newline included, is cut to 132 characters, so two long lines give 264
    // bytes. After the 49-character prefix, 82 characters remain before the newline.
    const std::size_t first = out.find('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(first + 1, 132u);
    EXPECT_EQ(out.size(), 264u);
    EXPECT_EQ(out.substr(0, 49), " <<<< Warning 2: Incorrect parameter in test!   (");
    // The second line is a note, so the value follows " <<<< " directly.
    EXPECT_EQ(out.substr(132, 7), " <<<< a");
    EXPECT_EQ(out.back(), '\n');
}

// Counting comes first: switched-off warnings are counted, notes are written
// unless all warning output is off.
TEST_F(WarningsTest, CountingAndSuppression) {
    struct Call {
        const char* name;
        std::function<void(LibraryState&)> call;
        int counted;
        bool isNote;
    };
    const Call calls[] = {
        {"qqwarn", [](LibraryState& s) { plotlib::qqwarn(s, 2); }, 1, false},
        {"qqwarni", [](LibraryState& s) { plotlib::qqwarni(s, 2, 1); }, 1, false},
        {"qqwarns", [](LibraryState& s) { plotlib::qqwarns(s, 2, "x"); }, 1, false},
        {"qqwarnt", [](LibraryState& s) { plotlib::qqwarnt(s, 4, "x"); }, 1, false},
        {"note", [](LibraryState& s) { plotlib::qqwarnt(s, -2, "note"); }, 0, true},
    };
    struct Setting {
        int warningUnit;
        uint8_t warningsOn;
    };
    // warningUnit 0 stops all output. warningsOn 0 stops warnings but not notes. In every setting,
    // warnings are still counted.
    const Setting settings[] = {{6, 1}, {6, 0}, {0, 1}, {0, 0}};
    for (const Setting& set : settings) {
        for (const Call& c : calls) {
            SCOPED_TRACE(std::string(c.name) + " unit " + std::to_string(set.warningUnit) + " on " +
                         std::to_string(set.warningsOn));
            LibraryState& s = state();
            s.warningUnit = set.warningUnit;
            s.warningsOn = set.warningsOn;
            const int before = s.warningCount;
            std::string out;
            {
                StdoutCapture capture;
                c.call(s);
                out = capture.text();
            }
            EXPECT_EQ(s.warningCount - before, c.counted);
            // Only whether anything was written is checked here, not the text.
            const bool written = set.warningUnit != 0 && (set.warningsOn != 0 || c.isNote);
            EXPECT_EQ(!out.empty(), written) << out;
        }
    }
}

TEST_F(WarningsTest, DateCheck) {
    struct Case {
        int day, month, year, result;
        const char* output;
    };
    // A bad date returns 1 and writes one warning naming the first bad field, checked day, month,
    // year: 32.13.999 reports 32, and 1.13.999 reports 13. Years below 1000 fail. 29 February
    // follows the leap rule, so it passes in 2000 and fails in 1900.
    const Case cases[] = {
        {29, 2, 1900, 1, " <<<< Warning 2: Incorrect parameter in test!   (29)\n"},
        {29, 2, 2000, 0, ""},
        {29, 2, 2024, 0, ""},
        {29, 2, 2023, 1, " <<<< Warning 2: Incorrect parameter in test!   (29)\n"},
        {28, 2, 1900, 0, ""},
        {30, 2, 2000, 1, " <<<< Warning 2: Incorrect parameter in test!   (30)\n"},
        {31, 12, 1000, 0, ""},
        {0, 1, 2000, 1, " <<<< Warning 2: Incorrect parameter in test!   (0)\n"},
        {32, 13, 999, 1, " <<<< Warning 2: Incorrect parameter in test!   (32)\n"},
        {1, 13, 999, 1, " <<<< Warning 2: Incorrect parameter in test!   (13)\n"},
        {1, 0, 2000, 1, " <<<< Warning 2: Incorrect parameter in test!   (0)\n"},
        {1, 1, 999, 1, " <<<< Warning 2: Incorrect parameter in test!   (999)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month) + "." + std::to_string(c.year));
        LibraryState& s = state();
        const int before = s.warningCount;
        std::string out;
        int result = -1;
        {
            StdoutCapture capture;
            result = plotlib::qqdatchk(s, c.day, c.month, c.year);
            out = capture.text();
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out, c.output);
        // The count rises by exactly the result, so a date with several bad fields still counts
        // only one warning.
        EXPECT_EQ(s.warningCount - before, c.result);
    }
}

TEST(CalendarTest, LeapYears) {
    struct Case {
        int year, leap;
    };
    // A year divisible by 4 is a leap year, except a century year not divisible by 400, so 1900
    // and 2100 are not and 1600 and 2400 are. The rule also holds for small years such as 1 and 4.
    const Case cases[] = {{1900, 0}, {2000, 1}, {2024, 1}, {2023, 0}, {2100, 0}, {2400, 1}, {1600, 1}, {1, 0}, {4, 1}};
    for (const Case& c : cases) EXPECT_EQ(plotlib::qqleap(c.year), c.leap) << c.year;
}

// In window mode the first warning opens gravex.err in the working directory.
TEST_F(WarningsTest, WindowModeOpensErrorFileAtFirstWarning) {
    LibraryState& s = state();
    s.windowMode = 1;
    std::string out;
    {
        StdoutCapture capture;
        plotlib::qqwarn(s, 53);
        plotlib::qqwarni(s, 2, 7);
        out = capture.text();
    }
    // In window mode nothing reaches standard output; both warnings go to the file.
    EXPECT_EQ(out, "");
    EXPECT_EQ(s.errorFileOpen, 1);
    EXPECT_STREQ(s.errorFileName, "gravex.err");
    ASSERT_NE(s.errorFile, nullptr);
    // The second warning writes into the file opened by the first, so it is appended after the
    // first line rather than replacing it.
    EXPECT_EQ(s.errorFileKept, s.errorFile);
    // The lines are written through the FILE buffer, so it must be flushed before the file is read
    // back.
    std::fflush(s.errorFile);
    EXPECT_EQ(read_file("gravex.err"),
              " <<<< Warning 53: Not enough memory in test!\n"
              " <<<< Warning 2: Incorrect parameter in test!   (7)\n");
}

TEST_F(WarningsTest, ErrorFileRules) {
    struct Case {
        const char* name;
        uint8_t fileMode;       // errorFileMode
        uint8_t existsMode;     // filmod: 0 COUN, 1 DELE, 2 BREA, 3 VERS
        bool existing;          // gravex.err exists before
        bool toFile;            // the warning lands in gravex.err
        const char* fileAfter;  // contents of gravex.err afterwards
    };
    const char* const line = " <<<< Warning 53: Not enough memory in test!\n";
    const std::string appended = std::string("old\n") + line;
    // With errorFileMode 1, an existing file is replaced when fileExistsMode is DELE; with BREA it
    // is left alone and the warning goes to standard output. errorFileMode 2 appends even under
    // BREA.
    const Case cases[] = {
        {"new file", 1, 1, false, true, line},
        {"replaced", 1, 1, true, true, line},
        {"refused", 1, 2, true, false, "old\n"},
        {"appended", 2, 2, true, true, appended.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::reset_library_state();
        // Starting from no file lets each case decide alone whether gravex.err exists.
        std::remove("gravex.err");
        // The temporary stream is closed at the end of this statement, so "old\n" is on disk
        // before the warning is written.
        if (c.existing) std::ofstream("gravex.err") << "old\n";
        LibraryState& s = state();
        s.errorFileMode = c.fileMode;
        s.fileExistsMode = c.existsMode;
        std::string out;
        {
            StdoutCapture capture;
            plotlib::qqwarn(s, 53);
            out = capture.text();
        }
        EXPECT_EQ(s.errorFileOpen, c.toFile ? 1 : 0);
        // In the refused case no file was opened, so errorFile may be null here.
        if (s.errorFile != nullptr) std::fflush(s.errorFile);
        EXPECT_EQ(out, c.toFile ? "" : line);
        EXPECT_EQ(read_file("gravex.err"), c.fileAfter);
    }
}

TEST_F(WarningsTest, ErrorFileThatCannotBeOpenedLeavesStandardOutput) {
    LibraryState& s = state();
    s.errorFileMode = 1;
    // The flag is set together with the name; the name points into a directory that does not
    // exist, so the open fails.
    s.errorFileNameSet = 1;
    std::strcpy(s.errorFileName, "missing-dir/gravex.err");
    std::string out;
    {
        StdoutCapture capture;
        plotlib::qqwarn(s, 53);
        out = capture.text();
    }
    // After the failed open the warning still appears on standard output, and no file handle is
    // kept.
    EXPECT_EQ(out, " <<<< Warning 53: Not enough memory in test!\n");
    EXPECT_EQ(s.errorFileOpen, 0);
    EXPECT_EQ(s.errorFile, nullptr);
}

}  // namespace

}  // namespace warnings_test
