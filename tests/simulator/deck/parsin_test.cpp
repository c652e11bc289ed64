/*
 * Tests sim::PARSIN, the deck line reader, through the DeckTest fixture. The tests expect parse to
 * give RETURNED when a deck text reads through, and 15 when the deck is faulty and the program
 * ends. Each line is echoed to the protocol with a leading blank, and a faulty line's
 * message-table records follow its echo. In screen mode the faults are also written to the screen.
 * Tests that try several decks call SetUp() again before each one, so CB, the protocol and the
 * screen start fresh.
 */
#include "simulator/deck/parsin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/deck/deck_defaults.h"
#include "simulator/deck/deck_state.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "tests/simulator/deck/deck_fixture.h"

namespace parsin_test {

namespace {

using sim::CB;
using sim::CBTXT;
using sim::MSG;

// -1 stands apart from the stop statuses these tests expect, such as 15 for a faulty deck.
constexpr int RETURNED = -1;

// Records are compared by their message-table text, so changed wording in the table needs no
// change here.
std::string rec(int k) { return std::string(MSG(k)); }

// A deck line whose last non-blank character stands in the given column.
std::string line_ending_in_column(const std::string& start, int column) {
    // Pads with blanks to column-1 characters and appends X; for "RC=5.0" and column 81 the result
    // is 81 characters long.
    std::string s = start;
    s.resize(static_cast<std::size_t>(column - 1), ' ');
    return s + "X";
}

// Lines of one key holding `count` values in all, each line within 80 columns.
std::string many_values(const std::string& key, int count, const std::string& value) {
    // Each line starts with one value and adds ",value" while it stays within 80 columns. With key
    // "DX" and value "1.0E-4", a line is 9 characters after its first value and grows by 7, so it
    // holds 11 values in 79 columns. The for-init decrements count for that first value.
    std::string deck;
    while (count > 0) {
        std::string line = key + "=" + value;
        for (--count; count > 0 && line.size() + value.size() + 1 <= 80; --count) line += "," + value;
        deck += line + "\n";
    }
    return deck;
}

class LineReader : public decktest::DeckTest {};

// NMAX of -1 means no mesh step was read; blank lines are neither echoed nor faulty.
TEST_F(LineReader, BlankDeckReturnsWithNoMeshAndWritesNothing) {
    EXPECT_EQ(parse("   \n\n        \n"), RETURNED);
    EXPECT_EQ(CB.NMAX, -1);
    EXPECT_TRUE(protocol().empty());
    EXPECT_TRUE(sim::DECK.DECKOK);
}

// The first comment is kept from column one, with its three leading blanks, and cut at 48
// characters. Only two comments are stored, while all three are echoed.
TEST_F(LineReader, CommentLinesAreKeptFromColumnOne) {
    const std::string first = "   ! first comment, indented by three blanks and longer than 48";
    EXPECT_EQ(parse(first + "\n! second comment\n! third comment\n"), RETURNED);
    EXPECT_EQ(CBTXT.DCKCM1.view(), first.substr(0, 48));
    EXPECT_EQ(CBTXT.DCKCM2.trimmed(), "! second comment");
    EXPECT_EQ(protocol(), (std::vector<std::string>{" " + first, " ! second comment", " ! third comment"}));
}

// Good lines around three faulty ones: an 81-column line, a line without
// "=", a key in lower case.
const std::string LONG_LINE = line_ending_in_column("RC=5.0", 81);
// Its last value ends in column 80, which is still accepted.
const std::string LINE_80 = "UI=650.0," + std::string(65, ' ') + "3.0E-6";
// Good lines stand before, between and after the faulty ones, so the test shows that reading goes
// on past each fault.
const std::string FAULTY_DECK = "TI=0.0,1.0E-6\n" + LINE_80 + "\n" + LONG_LINE +
                                "\nTI 0.0 2.0E-6\nsu=1.0\nRC=33.0\nDX=5*1.0E-4\n";

// Only the faulty lines' echoes and their records, in deck order, with rec(224) last after the
// lower-case key. Good lines are absent, so the same list matches the screen and the fault part of
// the protocol.
std::vector<std::string> faulty_deck_faults() {
    return {" " + LONG_LINE, rec(35), rec(36),  " TI 0.0 2.0E-6", rec(35),
            rec(45),         " su=1.0", rec(25), rec(224)};
}

// RC=5.0 on the 81-column line is dropped, and R comes from the later RC line. LINE_80's 65 blanks
// before 3.0E-6 still let that value reach L1. Five DX steps give NMAX 4.
void expect_good_lines_stored() {
    EXPECT_EQ(CB.TFIN, 1.0e-6);
    EXPECT_EQ(CB.UD, 650.0);
    EXPECT_EQ(CB.R, 33.0);
    EXPECT_EQ(CB.SPL0, 1e7);
    EXPECT_EQ(CB.L1, 3.0e-6);
    EXPECT_EQ(CB.NMAX, 4);
    EXPECT_EQ(CB.DX(5), 1.0e-4);
}

TEST_F(LineReader, FaultyLinesAreReportedAndTheDeckEndsWithCode15) {
    // Protocol mode: faults go only to the protocol, so the screen shows no "wrong input".
    CB.DIALOG = false;
    EXPECT_EQ(parse(FAULTY_DECK), 15);
    expect_good_lines_stored();
    const std::vector<std::string> prot = protocol();
    ASSERT_GE(prot.size(), 12u);
    std::vector<std::string> expected{" TI=0.0,1.0E-6", " " + LINE_80};
    for (const std::string& r : faulty_deck_faults()) expected.push_back(r);
    expected.insert(expected.end(), {" RC=33.0", " DX=5*1.0E-4"});
    // Echoes and faults in deck order, then the end of the run.
    std::vector<std::string> head(prot.begin(), prot.begin() + static_cast<long>(expected.size()));
    EXPECT_EQ(head, expected);
    // One protocol line lies between the last echo and the end record.
    EXPECT_EQ(prot[expected.size() + 1], " program end, TYP = 15");
    EXPECT_EQ(screen.find("wrong input"), std::string::npos);
}

TEST_F(LineReader, FaultsAreRepeatedOnTheScreenInScreenMode) {
    // In the default screen mode, the screen begins with exactly the fault list.
    EXPECT_EQ(parse(FAULTY_DECK), 15);
    expect_good_lines_stored();
    std::string expected;
    for (const std::string& r : faulty_deck_faults()) expected += r + "\n";
    EXPECT_EQ(screen.substr(0, expected.size()), expected);
    EXPECT_NE(screen.find(" program end, TYP = 15"), std::string::npos);
}

// A key matches when its characters begin the text before "="; further characters are ignored. So
// TIME is read as TI, DONX as DON and DXANOD as DX. TREX is one character short of TREXP and is a
// fault, as are names that no key begins, such as NRZ0 or IGZEIT.
TEST_F(LineReader, KeysAreMatchedByTheirFirstCharactersInOrder) {
    const struct {
        const char* line;
        bool fault;
    } cases[] = {
        {"TIME=1.0E-7", false}, {"DONX=3.0", false}, {"  RTH=0.5", false}, {"EHEM=0.2", false},
        {"TREX=1.0", true},     {"NRZ0=1.0", true},  {"IGZEIT=1.0", true}, {"MODELL=1", true},
        {"=1.0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // SetUp() runs again inside the test to reset all state between cases.
        SetUp();
        EXPECT_EQ(parse(std::string(c.line) + "\n"), c.fault ? 15 : RETURNED);
    }
    SetUp();
    EXPECT_EQ(parse("TIME=1.0E-7\nDONX=3.0\n  RTH=0.5\nEHEM=0.2\nDXANOD=0.002\n"), RETURNED);
    EXPECT_EQ(CB.TANF, 1.0e-7);
    EXPECT_EQ(CB.BDONAT, 3.0);
    EXPECT_EQ(CB.DONX(1), 0.0);
    EXPECT_EQ(CB.RTHP, 0.5);
    EXPECT_EQ(CB.AXK_HE, 0.2);
    EXPECT_EQ(CB.DX(1), 0.002);
    // DXANOD keeps its value, because the DXANOD line went to DX(1).
    EXPECT_EQ(CB.DXANOD, 0.001);
}

TEST_F(LineReader, CommaMechanics) {
    // TI's fields are TANF, TFIN and DTOUT, in order. Line two reads its empty middle field as
    // zero, so TFIN ends at 0 and DTOUT at 3; line three sets only TANF. RT's fourth field goes to
    // RTHR, and EF's empty first field sets EFELDP to zero.
    EXPECT_EQ(parse("TI=0.0,1.0E-6,7\nTI=1.0E-7,,3\nTI=5.0E-7,\nRT=1,2,3,4,5\nEF=,100\n"), RETURNED);
    EXPECT_EQ(CB.TANF, 5.0e-7);  // the last line that reaches a position wins
    EXPECT_EQ(CB.TFIN, 0.0);     // an empty field between two commas is still read
    EXPECT_EQ(CB.DTOUT, 3);
    EXPECT_EQ(CB.RTHR, 4.0);
    EXPECT_EQ(CB.EFELDP, 0.0);
    EXPECT_EQ(CB.EFELDN, 100.0);
    SetUp();
    // A comma as the last character ends the line without a further call.
    EXPECT_EQ(parse("TI=0.0,1.0E-6\nTI=5.0E-7,\n"), RETURNED);
    EXPECT_EQ(CB.TFIN, 1.0e-6);
    // Two echoes and no fault record: a trailing comma is not a fault.
    EXPECT_TRUE(protocol().size() == 2);
}

TEST_F(LineReader, EmptyIntegerAndLogicalFieldsKeepTheirValues) {
    // Empty real fields read as zero, as NREF in the SR line shows. Empty integer and logical
    // fields instead leave PROFN1, BGNNC, EHEMODE and LOGAUG as they were.
    EXPECT_EQ(parse("N1=,0.01\nBG=,,1\nSR=1,,0.5\nEHE=,,,,\nAU=,1.0E-31\n"), RETURNED);
    EXPECT_EQ(CB.PROFN1, 3);
    EXPECT_EQ(CB.DN1, 0.01);
    EXPECT_TRUE(CB.BGNNC);
    EXPECT_EQ(CB.BGNTYP, 1);
    EXPECT_EQ(CB.MODELL, 1);
    EXPECT_EQ(CB.NREF, 0.0);
    EXPECT_EQ(CB.GAMAS, 0.5);
    EXPECT_EQ(CB.EHEMODE, 1);
    EXPECT_TRUE(CB.LOGAUG);
    EXPECT_EQ(CB.AN0, 1.0e-31);
}

TEST_F(LineReader, FaultyFieldsLetTheLineGoOn) {
    // NAW's faulty second field stores zero at AKZ0(2), but the third value still lands at
    // AKZ0(3). The 15 comes only after the EP, MUT and AU lines have also been read.
    EXPECT_EQ(parse("NAW=1.0E12,1.0E1x,3.0E12\nEP=.TRUE.\nMUT=1.0\nAUSTYP=UTR\n"), 15);
    EXPECT_EQ(CB.AKZ0(1), 1.0e12);
    EXPECT_EQ(CB.AKZ0(2), 0.0);
    EXPECT_EQ(CB.AKZ0(3), 3.0e12);
    EXPECT_TRUE(CB.LOGEPS);
    EXPECT_EQ(CB.MUTYP, 1);
    EXPECT_TRUE(CB.LOGAUG);
}

// steps lists the expected DX(1), DX(2), and so on; the entry after them must be zero, showing
// that no extra step was written.
struct MeshCase {
    const char* deck;
    int nmax;
    std::vector<double> steps;
    int status;
};

TEST_F(LineReader, MeshStepForms) {
    // NMAX is one less than the number of steps stored. A repetition count of 0 or below stores
    // one value, as does an empty count, and DX lines append to the table. An empty value field
    // stores a zero step, while "DX=4*" stores nothing. A faulty value is stored as zero for each
    // repetition and makes the deck faulty.
    const MeshCase cases[] = {
        {"DX=0.001,0.002\n", 1, {0.001, 0.002}, RETURNED},
        {"DX=5*0.001\n", 4, {0.001, 0.001, 0.001, 0.001, 0.001}, RETURNED},
        {"DX=0*0.5\nDX=-3*0.5\n", 1, {0.5, 0.5}, RETURNED},
        {"DX=*0.5\n", 0, {0.5}, RETURNED},
        {"DX= *0.5\n", 1, {0.5, 0.5}, RETURNED},
        {"DX=4*\n", -1, {}, RETURNED},
        {"DX=1,2*3\n", 0, {2.0}, RETURNED},
        {"DX=0.1,5*0.2\n", 5, {5.0, 5.0, 5.0, 5.0, 5.0, 5.0}, 15},
        {"DX=\n", 0, {0.0}, RETURNED},
        {"DX=0.1,,0.2\n", 2, {0.1, 0.0, 0.2}, RETURNED},
        {"DX=3*1x\n", 2, {0.0, 0.0, 0.0}, 15},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.deck);
        SetUp();
        EXPECT_EQ(parse(c.deck), c.status);
        EXPECT_EQ(CB.NMAX, c.nmax);
        for (std::size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(CB.DX(int(i) + 1), c.steps[i]);
        EXPECT_EQ(CB.DX(int(c.steps.size()) + 1), 0.0);
    }
}

// A table cut at its thousandth entry would describe another device: the
// warning makes the deck faulty, and the run ends after the deck (code 15).
TEST_F(LineReader, MeshStepsStopAtTheThousandth) {
    // Each overflow warning is rec(107) followed by the line that names the table.
    const std::vector<std::string> warning{rec(107), " to many input data for DX"};
    // 1001 values in lines of 15, then one more line.
    EXPECT_EQ(parse(many_values("DX", 1001, "1.0E-4") + "DX=2.0E-4\n"), 15);
    EXPECT_FALSE(sim::DECK.DECKOK);
    // The table holds 1000 steps, so NMAX stops at 999 and DX(1001) stays zero.
    EXPECT_EQ(CB.NMAX, 999);
    EXPECT_EQ(CB.DX(1000), 1.0e-4);
    EXPECT_EQ(CB.DX(1001), 0.0);
    const std::vector<std::string> prot = protocol();
    // Two warnings are expected: one when the 1001st value finds the table full, and one more for
    // the DX line after it.
    int warnings = 0;
    for (std::size_t i = 0; i + 1 < prot.size(); ++i)
        if (prot[i] == warning[0] && prot[i + 1] == warning[1]) ++warnings;
    EXPECT_EQ(warnings, 2);

    SetUp();
    // A repeat count of 2000000000 fills only DX(991) to DX(1000) before the warning; the rest of
    // the repetitions are dropped.
    EXPECT_EQ(parse("DX=990*1.0E-4\nDX=2000000000*2.0E-4\n"), 15);
    EXPECT_EQ(CB.NMAX, 999);
    EXPECT_EQ(CB.DX(991), 2.0e-4);
    EXPECT_EQ(CB.DX(1000), 2.0e-4);
    EXPECT_EQ(CB.DX(1001), 0.0);
    // The warning follows the echo of the repetition line.
    const std::vector<std::string> lines = protocol();
    const auto echo = std::find(lines.begin(), lines.end(), " DX=2000000000*2.0E-4");
    ASSERT_LE(echo + 3, lines.end());
    EXPECT_EQ(std::vector<std::string>(echo + 1, echo + 3), warning);
    // In screen mode (the default) the warning and the end are on the screen.
    EXPECT_NE(screen.find(" to many input data for DX\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" program end, TYP = 15"), std::string::npos) << screen;
}

// A table filled up to its last entry is a sound deck.
TEST_F(LineReader, AFullTableWithoutOverflowReturns) {
    // Exactly 1000 values fill the table without a warning.
    EXPECT_EQ(parse(many_values("DX", 1000, "1.0E-4")), RETURNED);
    EXPECT_EQ(CB.NMAX, 999);
    EXPECT_TRUE(sim::DECK.DECKOK);
}

// name is the table name, leading blank included, as it ends the warning line.
struct TableCase {
    const char* key;
    sim::NodeArray* table;
    sim::NodeArray* next;  // the array behind it in CB (a write past the end would land there)
    const char* name;
};

TEST_F(LineReader, TablesStopAtTheThousandthEntry) {
    const TableCase cases[] = {
        {"NAX", &CB.AKZX, &CB.AKZ0, " AKZX"},   {"NAW", &CB.AKZ0, &CB.DONX, " AKZ0"},
        {"NDX", &CB.DONX, &CB.DON0, " DONX"},   {"NDW", &CB.DON0, &CB.NRZX, " DON0"},
        {"NRZX", &CB.NRZX, &CB.NRZ0, " NRZX"},  {"NRZW", &CB.NRZ0, &CB.TAUNX, " NRZ0"},
        {"TNX", &CB.TAUNX, &CB.TAUN0, " TAUNX"}, {"TNW", &CB.TAUN0, &CB.TAUPX, " TAUN0"},
        {"TPX", &CB.TAUPX, &CB.TAUP0, " TAUPX"}, {"TPW", &CB.TAUP0, &CB.LZEIT, " TAUP0"},
        {"LZ", &CB.LZEIT, &CB.LWERT, " LZEIT"},  {"LW", &CB.LWERT, &CB.RZEIT, " LWERT"},
        {"RZE", &CB.RZEIT, &CB.RWERT, " RZEIT"}, {"RW", &CB.RWERT, &CB.IGZEIT, " RWERT"},
        {"IGT", &CB.IGZEIT, &CB.IGWERT, " IGZEIT"}, {"IGW", &CB.IGWERT, &CB.TNODE, " IGWERT"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.key);
        SetUp();
        // Deck defaults give the array behind each table its starting values. behind is read
        // before parsing, so a write past entry 1000 would show up as a changed value.
        sim::set_deck_defaults();
        const double behind = (*c.next)(1);
        EXPECT_EQ(parse(many_values(c.key, 1001, "2.5") + c.key + "=3.5\n"), 15);
        EXPECT_EQ((*c.table)(1), 2.5);
        EXPECT_EQ((*c.table)(1000), 2.5);
        EXPECT_EQ((*c.next)(1), behind);
        const std::vector<std::string> prot = protocol();
        int warnings = 0;
        for (std::size_t i = 0; i + 1 < prot.size(); ++i)
            if (prot[i] == rec(107) && prot[i + 1] == std::string(" to many input data for") + c.name) ++warnings;
        EXPECT_EQ(warnings, 2);
    }
}

// A table key on a later line continues after the entries already stored: the second NDX line
// fills DONX(3) and DONX(4). IGT's empty field stores zero and still takes a position. NRZ0(1)
// keeps its default, since no NRZW line appears.
TEST_F(LineReader, TablesAppendAcrossLines) {
    EXPECT_EQ(parse("NDX=0.0,0.01\nNDW=1.0E14\nNDX=0.02,0.03\nTNW=2.0E-6\nIGT=0.0,,1.0E-6\n"), RETURNED);
    EXPECT_EQ(CB.DONX(3), 0.02);
    EXPECT_EQ(CB.DONX(4), 0.03);
    EXPECT_EQ(CB.DON0(1), 1.0e14);
    EXPECT_EQ(CB.DON0(2), 0.0);
    EXPECT_EQ(CB.TAUN0(1), 2.0e-6);
    EXPECT_EQ(CB.IGZEIT(2), 0.0);
    EXPECT_EQ(CB.IGZEIT(3), 1.0e-6);
    EXPECT_EQ(CB.NRZ0(1), 4.7e13);
}

TEST_F(LineReader, OutputQuantityCode) {
    // LO's fields go, in order, to RSTART, DIALOG, DISOUT, ZKURZ, LTEMP, SIMTYP, FEHL2 and AUSTYP;
    // a sound line writes only its echo.
    EXPECT_EQ(parse("LO=T,F,T,T,F,3,5.0E-3,UTR\n"), RETURNED);
    EXPECT_TRUE(CB.RSTART);
    EXPECT_FALSE(CB.DIALOG);
    EXPECT_TRUE(CB.DISOUT);
    EXPECT_TRUE(CB.ZKURZ);
    EXPECT_FALSE(CB.LTEMP);
    EXPECT_EQ(CB.SIMTYP, 3);
    EXPECT_EQ(CB.FEHL2, 5.0e-3);
    EXPECT_EQ(CB.AUSTYP.view(), "UTR");
    EXPECT_TRUE(protocol().size() == 1);

    const struct {
        const char* line;
        const char* code;
        std::vector<std::string> report;
    } cases[] = {
        {"LO=F,F,F,F,T,0,1.0E-3,UL", "UL ", {}},
        {"LO=F,F,F,F,T,0,1.0E-3,ul", "ul ", {rec(107), rec(50)}},
        {"LO=F,F,F,F,T,0,1.0E-3,IANX", "IAN", {rec(25), rec(109)}},
        {"LO=F,F,F,F,T,0,1.0E-3,,", "UL ", {}},
        {"LO=F,F,F,F,T,0,1.0E-3,U1", "U  ", {rec(25), rec(110), rec(107), rec(50)}},
    };
    // AUSTYP is three characters, padded with blanks. A longer code is cut to three with a fault
    // record, lower case is stored as given with records 107 and 50, and an empty field leaves "UL
    // ". Every case still returns, so these faults do not end the run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        EXPECT_EQ(parse(std::string(c.line) + "\n"), RETURNED);
        EXPECT_EQ(CB.AUSTYP.view(), c.code);
        std::vector<std::string> expected{" " + std::string(c.line)};
        expected.insert(expected.end(), c.report.begin(), c.report.end());
        EXPECT_EQ(protocol(), expected);
    }
}

TEST_F(LineReader, ContactMetals) {
    // Left AL takes its lambda from the contact-metal table, and RHOMCR 3.513 is the value looked
    // up for right CU.
    EXPECT_EQ(parse("ME=AL,CU\n"), RETURNED);
    EXPECT_EQ(CB.METL.view(), "AL");
    EXPECT_EQ(CB.LAMBDL, 2.198);
    EXPECT_EQ(CB.RHOMCR, 3.513);

    SetUp();
    // With XX on both sides the explicit numbers stand; from the fourth field on they go to XMETR,
    // RHOMCL, LAMBDL, RHOMCR and LAMBDR.
    EXPECT_EQ(parse("ME=XX,XX,0.1,0.2,2.5,2.0,2.4,3.9\n"), RETURNED);
    EXPECT_EQ(CB.XMETR, 0.2);
    EXPECT_EQ(CB.RHOMCL, 2.5);
    EXPECT_EQ(CB.LAMBDL, 2.0);
    EXPECT_EQ(CB.RHOMCR, 2.4);
    EXPECT_EQ(CB.LAMBDR, 3.9);

    SetUp();
    // With known codes the looked-up constants replace the explicit ones, e.g. RHOMCL is 2.55
    // rather than 2.5.
    EXPECT_EQ(parse("ME=AL,CU,0.1,0.2,2.5,2.0,2.4,3.9\n"), RETURNED);
    EXPECT_EQ(CB.RHOMCL, 2.55);
    EXPECT_EQ(CB.LAMBDR, 3.981);

    SetUp();
    // A single code leaves the right side at CU. The second line's empty code fields leave both
    // metals as they are and set only XMETL.
    EXPECT_EQ(parse("ME=W\nME=,,0.02\n"), RETURNED);
    EXPECT_EQ(CB.METL.view(), "W ");
    EXPECT_EQ(CB.LAMBDL, 1.523);
    EXPECT_EQ(CB.METR.view(), "CU");
    EXPECT_EQ(CB.XMETL, 0.02);

    SetUp();
    // Only the first two characters of a code are read.
    EXPECT_EQ(parse("ME=ALU\n"), RETURNED);
    EXPECT_EQ(CB.METL.view(), "AL");
    EXPECT_EQ(CB.RHOMCL, 2.55);

    SetUp();
    // A lower-case code is stored but faulty. LAMBDL keeps its MO value of 1.35, and the METC
    // record follows the echo.
    EXPECT_EQ(parse("ME=al\n"), 15);
    EXPECT_EQ(CB.METL.view(), "al");
    EXPECT_EQ(CB.LAMBDL, 1.35);
    EXPECT_EQ(protocol()[1], " wrong input wrong character input in METC");

    // A faulty code field: that side is never looked up again.
    SetUp();
    EXPECT_EQ(parse("ME=A1\nME=CU,AL\n"), 15);
    EXPECT_EQ(CB.METL.view(), "CU");
    EXPECT_EQ(CB.LAMBDL, 1.35);
    EXPECT_EQ(CB.LAMBDR, 2.198);
}

TEST_F(LineReader, LineEndsAndOverlongLines) {
    // 6 + 150 = 156 characters, well past the 80-column limit.
    const std::string overlong = "RC=7.0" + std::string(150, 'Y');
    CB.DIALOG = false;
    // A CR before LF is dropped, so those lines read as usual. The overlong line's echo is cut to
    // 129 characters and followed by records 35 and 36.
    EXPECT_EQ(parse("TI=0.0,3.0E-6\r\nRC=8.0\r\n" + overlong + "\r\nTI=1.0\r5.0\r\n"), 15);
    EXPECT_EQ(CB.TFIN, 3.0e-6);
    EXPECT_EQ(CB.R, 8.0);
    EXPECT_EQ(CB.TANF, 0.0);  // the carriage return inside the field is a character
    const std::vector<std::string> prot = protocol();
    ASSERT_GE(prot.size(), 8u);
    EXPECT_EQ(prot[2], " " + overlong.substr(0, 129));
    EXPECT_EQ(prot[3], rec(35));
    EXPECT_EQ(prot[4], rec(36));
    // A lone CR does not end a line: the field "1.0\r5.0" is faulty, with records 25 and 65.
    EXPECT_EQ(prot[5], " TI=1.0\r5.0");
    EXPECT_EQ(prot[6], rec(25));
    EXPECT_EQ(prot[7], rec(65));
}

TEST_F(LineReader, ReadFailureEndsTheReading) {
    drive.write_file(decktest::DECK_NAME, "TI=0.0,1.0E-6\n");
    platform::OpenSpec spec;
    spec.name = decktest::DECK_NAME;
    spec.status = platform::FileStatus::Old;
    spec.action = platform::FileAction::Write;  // reads fail on this unit
    ASSERT_EQ(platform::open_unit(CB.IUDECK, spec), 0);
    CB.DIALOG = false;
    testsupport::ConsoleCapture console;
    int status = RETURNED;
    // PARSIN is called directly, so the ProgramStop it throws is caught here and gives its status.
    try {
        sim::PARSIN();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    EXPECT_EQ(status, 15);
    const std::vector<std::string> prot = protocol();
    ASSERT_GE(prot.size(), 2u);
    EXPECT_EQ(prot[0], rec(35));
    // The failed read writes record 35 and then its IOSTAT.
    EXPECT_EQ(prot[1], " IOSTAT=  90");
}

}  // namespace

}  // namespace parsin_test
