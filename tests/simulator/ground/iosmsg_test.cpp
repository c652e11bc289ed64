/*
 * Checks how sim::IOSMSG reports an I/O status code on a unit. Code 0 gives one 50-character line.
 * Any other code gives a blank plus its 92-character text from sim::ERRTXT, followed by the note
 * sim::MSG(217). The helper report captures the screen and splits it into lines. The language
 * tests switch sim::LANG, and the last tests check ERRTXT's table directly, including the texts
 * for the platform's own failure codes.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/iostat.h"
#include "platform/units.h"
#include "simulator/ground/iosmsg.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/status_texts.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_drive.h"

namespace iosmsg_test {

namespace {

constexpr int SCREEN = platform::SCREEN_UNIT;

// Each report must be non-empty and end with a newline before it is split into lines.
std::vector<std::string> report(int code) {
    testsupport::ConsoleCapture console;
    sim::IOSMSG(code, SCREEN);
    std::string out = console.output();
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    return testsupport::text_lines(out);
}

// Pads with blanks up to width, or cuts a longer text, so expected lines get the report's fixed
// widths.
std::string padded(std::string_view text, std::size_t width) {
    std::string s(text);
    s.resize(width, ' ');
    return s;
}

// Sets the language for one test and restores the simulator's English.
struct LanguageGuard {
    explicit LanguageGuard(int lang) { sim::LANG = lang; }
    // Runs on scope exit even when an assertion fails inside, so later tests always see LANG 2
    // again.
    ~LanguageGuard() { sim::LANG = 2; }
};

TEST(Iosmsg, CodeZeroIsOneLineWithTheWholeNoErrorRecord) {
    std::vector<std::string> lines = report(0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], padded(" No error", 50));
}

TEST(Iosmsg, CodeTextThenSourceNote) {
    struct Case {
        int code;
        std::string_view text;
    };
    const Case cases[] = {
        {57, "Attempt to read past end-of-file"},
        {1, "Floating point arithmetic overflow"},
        {191, "Key name expected"},
        {192, "File size limit exceeded"},
        // Fills its entry to the last character, so it has no closing parenthesis.
        {149, "Value returned by RECL= or NEXTREC= will cause    overflow (use INTEGER*4 instead of INTEGER"},
        // The run of five blanks inside belongs to the text.
        {9, "Might be array bound error or corrupt program -     rerun with checks."},
        {44, "Unable to open file"},
        {128, "File does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<std::string> lines = report(c.code);
        ASSERT_EQ(lines.size(), 2u);
        // 93 is one leading blank plus the 92-character text field.
        EXPECT_EQ(lines[0].size(), 93u);
        EXPECT_EQ(lines[0], " " + padded(c.text, 92));
        EXPECT_EQ(lines[1], std::string(sim::MSG(217)));
        EXPECT_EQ(lines[1].size(), 50u);
        EXPECT_EQ(lines[1][0], ' ');
    }
}

TEST(Iosmsg, EqualTextsInTheTableGiveEqualReports) {
    // Codes 11 and 175 share one text in the table, as do 112 and 148, so their whole reports
    // match line for line.
    EXPECT_EQ(report(11), report(175));
    EXPECT_EQ(report(112), report(148));
    EXPECT_EQ(report(11)[0], " " + padded("Array subscript(s) out-of-bounds", 92));
    // Two near-twins that differ only in one letter's case.
    EXPECT_NE(report(157), report(167));
}

TEST(Iosmsg, LanguageChangesOnlyTheTwoMessages) {
    std::vector<std::string> english57 = report(57);
    std::vector<std::string> english0 = report(0);
    std::vector<std::string> german57, german0;
    {
        LanguageGuard german(1);
        german57 = report(57);
        german0 = report(0);
    }
    ASSERT_EQ(german57.size(), 2u);
    EXPECT_EQ(german57[0], english57[0]);
    // Only the note on the second line depends on the language. The code text stays the same.
    EXPECT_NE(german57[1], english57[1]);
    // Language 1 is German here. The note is entry 217 of the simulator message table in that
    // language.
    EXPECT_EQ(german57[1], std::string(messages::SIMULATOR_MESSAGES.message(217, 1)));
    ASSERT_EQ(german0.size(), 1u);
    EXPECT_EQ(german0[0], padded(" Kein Fehler", 50));
    EXPECT_NE(german0[0], english0[0]);
}

TEST(Iosmsg, CodesWithoutEntryStillGiveTwoLines) {
    // Covers codes just outside the table, a large one, and the smallest int value.
    for (int code : {-1, 193, 100000, -2147483647 - 1}) {
        SCOPED_TRACE(code);
        std::vector<std::string> lines = report(code);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].size(), 93u);
        // One blank, then the text left-aligned in its 92 characters.
        EXPECT_EQ(lines[0][0], ' ');
        EXPECT_NE(lines[0][1], ' ') << lines[0];
        // Without a table text, the line still names the code number itself.
        EXPECT_NE(lines[0].find(std::to_string(code)), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1], std::string(sim::MSG(217)));
    }
}

TEST(Iosmsg, WritesOnTheGivenUnit) {
    testsupport::TempDrive drive;
    platform::OpenSpec spec;
    spec.name = "C:\\Kavro_win\\Kavro-output.dat";
    spec.status = platform::FileStatus::Replace;
    // Opens unit 26 as a replaced file on the temporary drive. The reports must go there, and
    // nothing may reach the screen.
    ASSERT_EQ(platform::open_unit(26, spec), 0);
    std::string screen;
    {
        testsupport::ConsoleCapture console;
        sim::IOSMSG(128, 26);
        sim::IOSMSG(0, 26);
        screen = console.output();
    }
    ASSERT_EQ(platform::close_unit(26), 0);
    EXPECT_TRUE(screen.empty());
    // Records on the unit end with CR LF, unlike the plain newline seen on the screen.
    EXPECT_EQ(drive.read_file(spec.name), " " + padded("File does not exist", 92) + "\r\n" +
                                              std::string(sim::MSG(217)) + "\r\n" +
                                              padded(" No error", 50) + "\r\n");
}

TEST(StatusTexts, EveryCodeHasAFullWidthText) {
    for (int code = 1; code <= 192; ++code) {
        std::string_view text = sim::ERRTXT(code);
        // Every text fills all 92 characters and starts with a non-blank, so any trailing blanks
        // are padding.
        ASSERT_EQ(text.size(), 92u) << code;
        EXPECT_NE(text[0], ' ') << code;
    }
    // Text 156 has its last non-blank at index 37, so it holds 38 characters before its padding.
    EXPECT_EQ(sim::ERRTXT(156).find_last_not_of(' '), 37u);
}

TEST(StatusTexts, CodesOutsideTheTableHaveNoText) {
    // Zero, the values just outside 1..192 and both int limits all map to an empty text.
    for (int code : {0, -1, 193, -2147483647 - 1, 2147483647}) EXPECT_TRUE(sim::ERRTXT(code).empty()) << code;
}

TEST(StatusTexts, PlatformFailureCodesHaveTheirTexts) {
    namespace io = platform::iostat;
    struct Case {
        int code;
        std::string_view start;
    };
    const Case cases[] = {
        {io::UNABLE_TO_OPEN, "Unable to open file"},
        {io::FORMAT_MISMATCH, "Format/data mismatch"},
        {io::INVALID_CHARACTER, "Invalid character in field"},
        {io::INPUT_OVERFLOW, "Overflow detected by input/output routine"},
        {io::READ_PAST_EOF, "Attempt to read past end-of-file"},
        {io::INVALID_UNIT, "Invalid external unit identifier"},
        {io::INVALID_RECL, "Invalid record length"},
        {io::INCOMPATIBLE_ACCESS, "File access and properties are incompatible"},
        {io::NOT_CONNECTED, "Unit has neither been OPENed nor preconnected"},
        {io::NO_SUCH_RECORD, "Invalid direct access record number"},
        {io::RECL_MISMATCH, "Direct access record length mismatch"},
        {io::TOO_MANY_FILES, "Too many files open"},
        {io::DISK_FULL, "Disk full"},
        {io::FILE_SIZE_LIMIT, "File size limit exceeded"},
        {io::ALREADY_EXISTS, "A file of this name already exists"},
        {io::NO_SUCH_FILE, "File does not exist"},
        {io::IN_USE, "File already in use"},
        {io::READ_ONLY, "Attempt to write to readonly file"},
        {io::IS_DIRECTORY, "You cannot OPEN a directory"},
        {io::BAD_NAME, "Illegal name in OPEN/CLOSE/INQUIRE statement"},
        {io::PATH_NOT_FOUND, "File path not found"},
        {io::SYSTEM_ERROR, "Unexpected error"},
    };
    for (const Case& c : cases) {
        // Compares only the start, because every text is padded out to 92 characters.
        EXPECT_EQ(sim::ERRTXT(c.code).substr(0, c.start.size()), c.start) << c.code;
    }
}

}  // namespace

}  // namespace iosmsg_test
