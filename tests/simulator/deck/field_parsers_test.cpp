/*
 * Drives the deck field readers UMREAL, UMINT, UMLOG and UMCHAR over single fields, each placed
 * from position 1 of a blank-padded deck line. Every case starts with an empty protocol, so the
 * records afterwards are exactly the faults that case produced. Each fault appears as message 25
 * followed by the fault's own message. A preset target value shows whether a refused or empty
 * field left it alone. Dialog is off in the fixture, and one test sets the screen flag of the call
 * itself to see the faults echoed on the console.
 */
#include "simulator/deck/field_parsers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "simulator/deck/deck_state.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "tests/simulator/deck/deck_fixture.h"

namespace field_parsers_test {

namespace {

using sim::CB;
using sim::MSG;

// A deck line holding the field from position 1 on.
struct Line {
    // Padded with blanks to the full deck line length; the field must fit in it.
    char c[sim::DECK_LINE_LENGTH];
    // Position, counted from 1, of the last nonblank character, or 0 for a blank field; for "1x;"
    // it is 3.
    int last = 0;
    explicit Line(const std::string& field) {
        std::memset(c, ' ', sizeof c);
        std::memcpy(c, field.data(), field.size());
        for (int p = 0; p < static_cast<int>(field.size()); ++p)
            if (field[p] != ' ') last = p + 1;
    }
};

// The protocol records of a list of faults: message 25 and the fault's
// message per fault, each whole.
std::vector<std::string> fault_records(const std::vector<int>& faults) {
    std::vector<std::string> out;
    for (int m : faults) {
        out.emplace_back(MSG(25));
        // Message 113 gets a leading blank in the protocol, unlike the other messages.
        out.emplace_back(m == 113 ? " " + std::string(MSG(113)) : std::string(MSG(m)));
    }
    return out;
}

class FieldParsers : public decktest::DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        CB.DIALOG = false;
    }
};

// No case parses to 77, so it marks a target the reader did not touch.
constexpr double KEPT = 77.0;  // a target value that only a stored field changes

struct RealCase {
    const char* field;
    double value;  // KEPT when the field is refused
    std::vector<int> faults;
};

TEST_F(FieldParsers, RealFields) {
    // Empty and blank fields and "+." store 0 instead of keeping the target, and "1x;" shows that
    // one field can raise the same fault twice.
    const RealCase cases[] = {
        {"1.5D+02", 150.0, {}},
        {" 1 000 ", 1000.0, {}},
        {".-25", -0.25, {}},
        {"-.25", -0.25, {}},
        {"1.", 1.0, {}},
        {"+7", 7.0, {}},
        {"1 E 5", 1e5, {}},
        {"1d-3", 0.001, {}},
        {"1e-3", 0.001, {}},
        {"1E05", 1e5, {}},
        {"1.5E-3", 1.5 / 1000.0, {}},
        {"12,34", 12.0, {}},
        {"6.3E75", 6.3e75, {}},
        {"1E75", 1e75, {}},
        {"1E-75", 1e-75, {}},
        {"0.001E-75", 1e-78, {}},
        {"0E99", 0.0, {}},
        {"999999999999999999999999999999", 1e30, {}},
        {"", 0.0, {}},
        {"   ", 0.0, {}},
        {"+.", 0.0, {}},
        {"6.4E75", KEPT, {69}},
        {"1E-76", KEPT, {69}},
        {"1E76", KEPT, {69}},
        {"1E99", KEPT, {69}},
        {"1E", KEPT, {67}},
        {"1E+", KEPT, {67}},
        {"E", KEPT, {67, 68}},
        {".E5", KEPT, {68}},
        {"1E123", KEPT, {66}},
        {"E123", KEPT, {66, 68}},
        {"1.2.3", KEPT, {62}},
        {"1E2.5", KEPT, {63}},
        {"1E2E3", KEPT, {64}},
        {"1E5E", KEPT, {64, 67}},
        {"5+3", KEPT, {58}},
        {"++5", KEPT, {58}},
        {"--5", KEPT, {60}},
        {"1E++2", KEPT, {59}},
        {"1E2-", KEPT, {61}},
        {"x", KEPT, {65}},
        {"1x;", KEPT, {65, 65}},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(std::string("field '") + c.field + "'");
        // A fresh protocol per case keeps the faults of earlier cases out of the comparison.
        fresh_protocol();
        Line line(c.field);
        double value = KEPT;
        bool ok = true;
        // Reads from position 1 up to line.last, with faults going to IUSCR and IUPROT and the
        // screen flag off; ok is preset true, so only a fault can clear it.
        sim::UMREAL(line.c, value, 1, line.last, CB.IUSCR, CB.IUPROT, false, ok);
        // Powers of ten beyond 10**22 are rounded on their way; below that
        // the value is exact.
        if (c.value != KEPT && std::fabs(c.value) > 1e22)
            EXPECT_DOUBLE_EQ(value, c.value);
        else if (c.value != 0.0 && std::fabs(c.value) < 1e-22)
            EXPECT_DOUBLE_EQ(value, c.value);
        else
            EXPECT_EQ(value, c.value);
        // ok must be false exactly when the case expects a fault.
        EXPECT_EQ(ok, c.faults.empty());
        EXPECT_EQ(protocol(), fault_records(c.faults));
    }
}

TEST_F(FieldParsers, RealMinusAloneIsNegativeZero) {
    Line line("-");
    double value = KEPT;
    bool ok = true;
    sim::UMREAL(line.c, value, 1, line.last, CB.IUSCR, CB.IUPROT, false, ok);
    // EXPECT_EQ cannot tell -0.0 from 0.0, so the sign bit is checked on its own.
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(std::signbit(value));
}

TEST_F(FieldParsers, RealFieldBeyondTheLineStoresZero) {
    Line line("TI=");
    double value = KEPT;
    bool ok = true;
    // The field starts at position 4, past line.last = 3, so nothing is read, zero is stored and
    // no fault is raised.
    sim::UMREAL(line.c, value, 4, line.last, CB.IUSCR, CB.IUPROT, false, ok);
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(ok);
}

TEST_F(FieldParsers, ScreenModeRepeatsTheLineForEveryFault) {
    Line line("TI=1x;");
    double value = KEPT;
    bool ok = true;
    testsupport::ConsoleCapture console;
    // With the screen flag set, each fault echoes the line with a leading blank, then message 25
    // and the fault message. "1x;" raises fault 65 twice, so the block appears twice, while the
    // protocol still gets both record pairs.
    sim::UMREAL(line.c, value, 4, line.last, CB.IUSCR, CB.IUPROT, true, ok);
    const std::string fault = " TI=1x;\n" + std::string(MSG(25)) + "\n" + std::string(MSG(65)) + "\n";
    EXPECT_EQ(console.output(), fault + fault);
    EXPECT_EQ(protocol(), fault_records({65, 65}));
}

struct IntCase {
    const char* field;
    int value;  // KEPT_INT when unchanged
    std::vector<int> faults;
};
constexpr int KEPT_INT = 77;

TEST_F(FieldParsers, IntegerFields) {
    // Ten digits pass even with leading zeros, and eleven are refused with 117. The upper limit
    // lies between 2099999999 and 2100000000. Unlike the real reader, an empty field or a lone
    // sign leaves the target unchanged.
    const IntCase cases[] = {
        {"0000000012", 12, {}},
        {"00000000012", KEPT_INT, {117}},
        {" - 1 2 ", -12, {}},
        {"+7", 7, {}},
        {"-0", 0, {}},
        {"12,34", 12, {}},
        {"2099999999", 2099999999, {}},
        {"-2000000000", -2000000000, {}},
        {"2100000000", KEPT_INT, {117}},
        {"9999999999", KEPT_INT, {117}},
        {"", KEPT_INT, {}},
        {"+", KEPT_INT, {}},
        {"1.0", KEPT_INT, {114}},
        {"12E3", KEPT_INT, {115}},
        {"1D3", KEPT_INT, {115}},
        {"12e3", KEPT_INT, {116}},
        {"1.5E3", KEPT_INT, {114, 115}},
        {"5-", KEPT_INT, {113}},
        {"--5", KEPT_INT, {113}},
        {"-+5", KEPT_INT, {112}},
        {"x", KEPT_INT, {116}},
        {"a12345678901", KEPT_INT, {116, 117}},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(std::string("field '") + c.field + "'");
        fresh_protocol();
        Line line(c.field);
        std::int32_t value = KEPT_INT;
        bool ok = true;
        sim::UMINT(line.c, value, 1, line.last, CB.IUSCR, CB.IUPROT, false, ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(ok, c.faults.empty());
        EXPECT_EQ(protocol(), fault_records(c.faults));
    }
}

struct LogCase {
    const char* field;
    bool preset;
    bool value;
    int faults;  // number of message-111 faults
};

TEST_F(FieldParsers, LogicalFields) {
    // "true" in lower case raises message 111 four times. An empty field keeps the preset, and
    // ",T" ends at the comma and gives false without a fault.
    const LogCase cases[] = {
        {"T", false, true, 0},    {" T", false, true, 0},   {"F", true, false, 0},   {"F,", true, false, 0},
        {"TRUE", false, true, 0}, {"FALSE", true, false, 0}, {"T5", false, true, 0},  {".T.", false, true, 1},
        {"true", false, false, 4}, {"1", true, true, 1},     {"Y", false, false, 1},  {"", true, true, 0},
        {",T", false, false, 0},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(std::string("field '") + c.field + "'");
        fresh_protocol();
        Line line(c.field);
        // Most presets are the opposite of the expected value, so a stored value shows.
        platform::Logical value = c.preset;
        bool ok = true;
        sim::UMLOG(line.c, value, 1, line.last, CB.IUSCR, CB.IUPROT, false, ok);
        EXPECT_EQ(bool(value), c.value);
        EXPECT_EQ(ok, c.faults == 0);
        // c.faults copies of message 111, one record pair each.
        EXPECT_EQ(protocol(), fault_records(std::vector<int>(c.faults, 111)));
    }
}

struct CharCase {
    const char* field;
    int length;
    const char* result;  // all 8 characters
    std::vector<int> faults;
    bool ok;
};

TEST_F(FieldParsers, CharacterFields) {
    // An empty field keeps the preset "UL", blanks inside a field are dropped, and lower case is
    // kept. A field longer than the length is cut with fault 109, yet ok stays true. "UT1" stores
    // "UT", raises 110 and clears ok.
    const CharCase cases[] = {
        {"", 3, "UL      ", {}, true},
        {"   ", 3, "UL      ", {}, true},
        {"IAN", 3, "IAN     ", {}, true},
        {"U", 3, "U       ", {}, true},
        {"I A N", 3, "IAN     ", {}, true},
        {"ian", 3, "ian     ", {}, true},
        {"UTR,X", 3, "UTR     ", {}, true},
        {"UT1", 3, "UT      ", {110}, false},
        {"UTRX", 3, "UTR     ", {109}, true},
        {"UTR1", 3, "UTR     ", {109}, true},
        {"ABCDEFGHI", 8, "ABCDEFGH", {109}, true},
        {"W", 2, "W       ", {}, true},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(std::string("field '") + c.field + "'");
        fresh_protocol();
        Line line(c.field);
        // The target holds 8 characters, blank padded, and each result compares all 8.
        platform::FText<8> code("UL");
        bool ok = true;
        sim::UMCHAR(line.c, code, c.length, 1, line.last, CB.IUSCR, CB.IUPROT, false, ok);
        EXPECT_EQ(code.view(), c.result);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(protocol(), fault_records(c.faults));
    }
}

TEST_F(FieldParsers, CharacterLengthAboveEightIsWarnedAndTakenAsEight) {
    Line line("ABCDEFGHI");
    platform::FText<8> code("UL");
    bool ok = true;
    sim::UMCHAR(line.c, code, 9, 1, line.last, CB.IUSCR, CB.IUPROT, false, ok);
    EXPECT_EQ(code.view(), "ABCDEFGH");
    std::vector<std::string> expected{std::string(MSG(107)), std::string(MSG(108))};
    // Messages 107 and 108 come without message 25 before them, followed by the usual pair for
    // fault 109.
    for (const std::string& r : fault_records({109})) expected.push_back(r);
    EXPECT_EQ(protocol(), expected);
    EXPECT_TRUE(ok);
}

}  // namespace

}  // namespace field_parsers_test
