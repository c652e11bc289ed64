/*
 * Tests postproc::RDREAL, which reads a real number from an answer string into a value and clears
 * a flag when it finds faults, printing each fault to the console. The helper parse captures the
 * console around one call and returns the value, the flag and the screen text. fault_lines builds
 * the expected screen text from message numbers in messages::POSTPROC_MESSAGES. The cases cover
 * accepted forms, answers without digits, the twenty-column limit, faults reported in order, a
 * flag that is never raised, the running language, and a message table passed in by the caller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_table.h"
#include "postproc/kavrop.h"
#include "postproc/rdreal.h"
#include "tests/support/temp_drive.h"

namespace rdreal_test {

namespace {

struct Parsed {
    double value;
    bool flag;
    std::string screen;
};

// flag_in defaults to true so that a cleared flag shows a fault; passing false checks that RDREAL
// never sets the flag back to true.
Parsed parse(std::string_view answer, bool flag_in = true) {
    testsupport::ConsoleCapture console;
    double value = 12345.0;  // the parser must overwrite whatever was there
    bool flag = flag_in;
    postproc::RDREAL(answer, value, flag);
    return {value, flag, console.output()};
}

// The screen lines of a sequence of faults: message 25, then the fault's message.
std::string fault_lines(const std::vector<int>& faults, int lang = 2) {
    std::string out;
    for (const int k : faults) {
        // Each fault prints message 25 as a heading and then its own message, so {"E", {67, 68}}
        // expects four lines: 25, 67, 25, 68.
        out += std::string(messages::POSTPROC_MESSAGES.trimmed(25, lang)) + "\n";
        out += std::string(messages::POSTPROC_MESSAGES.trimmed(k, lang)) + "\n";
    }
    return out;
}

struct Accepted {
    std::string_view answer;
    double value;
};

TEST(PostprocRdreal, AcceptedAnswersGiveTheirValueSilently) {
    // A comma ends the number, so "1,E,E,E" reads as 1.0 with no fault, and "12,x" never reaches
    // the x.
    const Accepted cases[] = {
        {"1,5", 1.0},         {"12,x", 12.0},        {"1 000", 1000.0},     {"- 2 . 5", -2.5},
        {".5", 0.5},          {"5.", 5.0},           {"-.5", -0.5},         {".-5", -0.5},
        {"1.E5", 100000.0},   {"2.5e-3", 2.5e-3},    {"1E05", 100000.0},    {"1E+2", 100.0},
        {"3E00", 3.0},        {"+7", 7.0},           {"0.000125", 0.000125}, {"1.5E-2", 0.015},
        {"9999999999", 9999999999.0},                {"2099999999", 2099999999.0},
        {"10000000000000000000", 1.0e19},
        {"1E99", 1e99},       {"1,E,E,E", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer));
        const Parsed p = parse(c.answer);
        // The comparison is exact, so the parsed double must equal the literal to the last bit,
        // for example 1.5E-2 against 0.015.
        EXPECT_EQ(p.value, c.value);
        EXPECT_TRUE(p.flag);
        EXPECT_EQ(p.screen, "");
    }
}

TEST(PostprocRdreal, AnswersWithoutDigitsGiveZeroAndLeaveTheFlag) {
    for (const std::string_view answer : {"+", "-", ".", "", "                    ", "-."}) {
        SCOPED_TRACE(std::string(answer));
        const Parsed p = parse(answer);
        EXPECT_EQ(p.value, 0.0);
        EXPECT_TRUE(p.flag);
        EXPECT_EQ(p.screen, "");
        // EXPECT_EQ treats -0.0 as equal to 0.0, so signbit is what shows that "-" and "-." give
        // negative zero while the others give positive zero.
        const bool minus = answer.find('-') != std::string_view::npos;
        EXPECT_EQ(std::signbit(p.value), minus);
    }
}

TEST(PostprocRdreal, OnlyTheFirstTwentyCharactersCount) {
    // the fault after column 20 is never seen
    Parsed p = parse("10000000000000000000x");
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.value, 1.0e19);
    // a digit after twenty blanks is never seen either
    p = parse("                    5");
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.value, 0.0);
}

struct Refused {
    std::string_view answer;
    std::vector<int> faults;
};

TEST(PostprocRdreal, FaultsAreReportedInOrderAndClearTheFlag) {
    const Refused cases[] = {
        {"1E123", {66}},   {"1D5", {65}},        {"E5", {68}},      {"E", {67, 68}},
        {"5E", {67}},      {"5E+", {67}},        {"1.2.3", {62}},   {"1E2.5", {63}},
        {"1E2E3", {64}},   {"1.5E.2", {63}},     {"++5", {58}},     {"-+5", {58}},
        {"5-", {60}},      {"1E5-", {61}},       {"1E+-5", {61}},   {"1E5+", {59}},
        {"1E++5", {59}},   {"1x2y", {65, 65}},   {"x", {65}},       {"5\t", {65}},
        {"1.2.3E", {62, 67}},                    {"--", {60}},      {"1E2.3.4", {63, 63, 66}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer));
        const Parsed p = parse(c.answer);
        EXPECT_FALSE(p.flag);
        EXPECT_EQ(p.value, 0.0);
        // A refused answer always leaves positive zero, even when it contains a minus sign, as in
        // "-+5".
        EXPECT_FALSE(std::signbit(p.value));
        EXPECT_EQ(p.screen, fault_lines(c.faults));
    }
}

TEST(PostprocRdreal, TheFlagIsNeverSetTrue) {
    const Parsed p = parse("42", false);
    EXPECT_FALSE(p.flag);
    EXPECT_EQ(p.value, 42.0);
}

TEST(PostprocRdreal, FaultsComeInTheRunningLanguage) {
    const int saved = postproc::LANG;
    // LANG is shared global state, so it is restored right after the call and before the
    // expectation.
    postproc::LANG = 1;
    const Parsed p = parse("1E2E3");
    postproc::LANG = saved;
    EXPECT_EQ(p.screen, " Eingabefehler:\n Zwei Exponenten im REAL-Zahl\n");
}

TEST(PostprocRdreal, AnotherProgramsTableSuppliesItsOwnTexts) {
    // A viewer's table has its own text at message 25; the parser takes it
    // from whatever table it is given.
    constexpr int RECORDS = 138;
    static char records[RECORDS][messages::RECORD_LENGTH + 1];
    for (auto& r : records) {
        std::fill(std::begin(r), std::end(r) - 1, ' ');
        r[messages::RECORD_LENGTH] = '\0';
    }
    const std::string_view input_error = " Input error:";
    const std::string_view forbidden = " Forbidden sign in REAL number";
    // For language 2, the test puts message k at record 2*k-1: message 25 goes to record 49 and
    // message 65 to record 129. Every other record stays blank.
    std::copy(input_error.begin(), input_error.end(), records[2 * 25 - 1]);
    std::copy(forbidden.begin(), forbidden.end(), records[2 * 65 - 1]);
    const messages::MessageTable viewer{records, RECORDS};

    testsupport::ConsoleCapture console;
    double value = 1.0;
    bool flag = true;
    postproc::RDREAL("q", value, flag, viewer, 2);
    EXPECT_FALSE(flag);
    EXPECT_EQ(console.output(), " Input error:\n Forbidden sign in REAL number\n");
}

}  // namespace

}  // namespace rdreal_test
