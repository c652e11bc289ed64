/*
 * Checks the console side of formatted I/O. The fixture points the keyboard and screen units at
 * in-memory streams, so each test can feed input text to read_fmt and compare what write_fmt and
 * write_free produce, along with the status each call returns.
 */
#include "platform/fortran_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/iostat.h"

namespace platform {
namespace fortran_io_test {
namespace {

class ConsoleIo : public ::testing::Test {
protected:
    // Each test gets fresh streams; passing null pointers in TearDown hands the console back to
    // the process's standard streams.
    void SetUp() override { redirect_console(&in_, &out_); }
    void TearDown() override { redirect_console(nullptr, nullptr); }

    std::istringstream in_;
    std::ostringstream out_;
};

TEST_F(ConsoleIo, WriteFmtWritesEachRecordOfTheFormat) {
    // The leading slash writes an empty record first, and F11.2 rounds 2.346 to 2.35,
    // right-aligned in eleven columns behind seven blanks.
    EXPECT_EQ(write_fmt(SCREEN_UNIT, "(/, A, F11.2, ' s', /, A, '---')", {" time=", 2.346, " end"}), 0);
    const std::vector<FmtItem> items = {1, 2, 3};
    // Three items against two I3 edits reuse the format: 1 and 2 fill the first record, 3 starts a
    // second, and each is right-aligned in three columns.
    EXPECT_EQ(write_fmt(SCREEN_UNIT, "(2I3)", std::span<const FmtItem>(items)), 0);
    EXPECT_EQ(out_.str(), "\n time=       2.35 s\n end---\n  1  2\n  3\n");
}

TEST_F(ConsoleIo, WriteFmtReturnsTheStatusOfAFailedRecord) {
    // The keyboard unit takes no output, so the first record already fails and its status is the
    // result.
    EXPECT_EQ(write_fmt(KEYBOARD_UNIT, "(A, /, A)", {"a", "b"}), iostat::INCOMPATIBLE_ACCESS);
}

TEST_F(ConsoleIo, WriteFreeJoinsTheItemsInTheirShortestForms) {
    EXPECT_EQ(write_free(SCREEN_UNIT, {" n=", 12, " x=", 0.1, " y=", -2.5e-7, " z=", 100.0, " ", true, false,
                                       std::string_view("ab  ")}),
              0);
    // Items are joined with no separator: 100.0 loses its fraction, logicals print as T and F, and
    // the string keeps its trailing blanks.
    EXPECT_EQ(out_.str(), " n=12 x=0.1 y=-2.5e-07 z=100 TFab  \n");
}

TEST_F(ConsoleIo, ReadFmtTakesTheRecordsTheFormatAsksFor) {
    // The input mixes LF and CRLF endings; the slash in the first format moves on to the second
    // record.
    in_.str("  12\n 3.5\r\nrest\n  .T.\n");
    std::int32_t n = 0;
    double x = 0.0;
    char text[4];
    std::int32_t flag = 0;
    EXPECT_EQ(read_fmt(KEYBOARD_UNIT, "(I4, /, F4.1)", {FmtTarget::int32(n), FmtTarget::real(x)}), 0);
    EXPECT_EQ(n, 12);
    EXPECT_DOUBLE_EQ(x, 3.5);
    // A4 fills all four characters and writes no terminator, so exactly sizeof text bytes are
    // compared.
    EXPECT_EQ(read_fmt(KEYBOARD_UNIT, "(A4)", {FmtTarget::text(text, sizeof text)}), 0);
    EXPECT_EQ(std::string(text, sizeof text), "rest");
    EXPECT_EQ(read_fmt(KEYBOARD_UNIT, "(L5)", {FmtTarget::logical(flag)}), 0);
    EXPECT_EQ(flag, 1);
    // At end of input the status is END_OF_FILE and the target keeps its earlier value.
    EXPECT_EQ(read_fmt(KEYBOARD_UNIT, "(I4)", {FmtTarget::int32(n)}), iostat::END_OF_FILE);
    EXPECT_EQ(n, 12);
}

TEST_F(ConsoleIo, ReadFmtReportsAFaultyField) {
    in_.str("  1x\n");
    std::int32_t n = 5;
    // An I4 field holding a letter fails, and the target is left untouched.
    EXPECT_EQ(read_fmt(KEYBOARD_UNIT, "(I4)", {FmtTarget::int32(n)}), iostat::INVALID_CHARACTER);
    EXPECT_EQ(n, 5);
}

}  // namespace
}  // namespace fortran_io_test
}  // namespace platform
