/*
 * Tests sim::READIN through the DeckTest fixture's readin helper, which is given the deck text, or
 * nullptr for no deck file. The tests expect RETURNED when the deck is read through. They cover a
 * deck that sets every key, the protocol heading written before the echo, and the defaults that
 * hold for keys a deck leaves out. They also cover the program stops for a missing deck, a deck
 * that cannot be opened and a deck with faulty lines. After reading, the tests expect the deck
 * file to stay on the drive and its unit to be closed.
 */
#include "simulator/deck/readin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/units.h"
#include "simulator/deck/deck_state.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"
#include "tests/simulator/deck/deck_fixture.h"

namespace readin_test {

namespace {

using sim::CB;
using sim::MSG;

constexpr int RETURNED = -1;

// Reads the example whole and in binary mode, so line ends reach the reader unchanged. A missing
// file gives an empty string, which the first test's ASSERT catches.
std::string example(const char* name) {
    std::ifstream in(std::string(KAVRO_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class DeckReader : public decktest::DeckTest {};

// One value of every key of the full example deck, as it stands in CB.
TEST_F(DeckReader, FullExampleDeckSetsEveryKey) {
    const std::string deck = example("full-deck.dat");
    ASSERT_FALSE(deck.empty());
    ASSERT_EQ(readin(deck.c_str()), RETURNED);
    EXPECT_TRUE(sim::DECK.DECKOK);

    // Each entry copies its CB value when the array is built, after readin has run. Logicals and
    // integers become doubles, so EXPECT_DOUBLE_EQ compares them as 0, 1 or whole numbers.
    const struct {
        const char* key;
        double value;
        double expected;
    } values[] = {
        {"TI", CB.DTMINI, 1.0e-15},
        {"TI (DTOUT)", double(CB.DTOUT), 20},
        {"LO", double(bool(CB.ZKURZ)), 1},
        {"LO (FEHL2)", CB.FEHL2, 2.0e-3},
        {"DX", CB.DX(126), 1.0e-5},
        {"DX (NMAX)", double(CB.NMAX), 125},
        {"RT", CB.RTHR, 0.4},
        {"ME (left code AL)", CB.LAMBDL, 2.198},
        {"ME (right XX)", CB.LAMBDR, 3.9},
        {"ME (XMETR)", CB.XMETR, 0.12},
        {"UI", CB.RL1PAR, 1.0e10},
        {"TREXP", CB.TEXPT2, 2.0e-7},
        {"OS", CB.FREQ, 1.0e7},
        {"RC", CB.CPAR, 1.0e-10},
        {"ST", CB.IST, 12.0},
        {"N1", CB.DN1, 0.007},
        {"N2", CB.NDMAX2, 1.0e16},
        {"N3", double(CB.PROFN3), 2},
        {"N4", CB.NDMIN4, 1.0e13},
        {"P1", CB.NAMAX1, 2.0e19},
        {"P2", CB.DP2, 2.0e-4},
        {"P3", CB.NAMIN3, 1.0e14},
        {"P4", double(CB.PROFP4), 5},
        {"NDX", CB.DONX(3), 0.02},
        {"NDW", CB.DON0(2), 8.0e13},
        {"NAX", CB.AKZX(2), 0.028},
        {"NAW", CB.AKZ0(1), 1.0e11},
        {"NRZX", CB.NRZX(2), 0.028},
        {"NRZW", CB.NRZ0(2), 5.0e13},
        {"HE", CB.PTKONZ, 1.0e10},
        {"EHE", double(CB.EHEMODE), 2},
        {"AZ", CB.CPAZ2, -0.006},
        {"V1Z", CB.CPVZ2, 0.022},
        {"V2Z", CB.CPVZ22, 31.0},
        {"KZ", CB.CPKZ1, 4.3e-9},
        {"PTD", CB.CNPTDEX, -3.4},
        {"PTA", CB.CPPTAEX, -3.8},
        {"DL", CB.DLKMIN, 0.01},
        {"LZ", CB.LZEIT(2), 1.0e-6},
        {"LW", CB.LWERT(1), 2.0e-6},
        {"RZE", CB.RZEIT(2), 1.0e-6},
        {"RW", CB.RWERT(2), 0.5},
        {"BG", double(bool(CB.BGNNC)), 0},
        {"BG (BGNVTK)", CB.BGNVTK, -1.0e-4},
        {"SR", double(CB.MODELL), 1},
        {"TNX", CB.TAUNX(2), 0.028},
        {"TNW", CB.TAUN0(2), 2.0e-6},
        {"TPX", CB.TAUPX(2), 0.028},
        {"TPW", CB.TAUP0(1), 5.0e-7},
        {"IGT", CB.IGZEIT(2), 1.0e-6},
        {"IGW", CB.IGWERT(2), 1.0e-3},
        {"SU", CB.SNREX, -2.0},
        {"EF", CB.EFELDN, -10.0},
        {"EP", double(bool(CB.LOGEPS)), 1},
        {"DON", CB.RNDOEX, -0.9},
        {"AKZ", CB.BAKZEP, 4.0},
        {"RZD", double(bool(CB.TKRZD)), 0},
        {"RZA", CB.ANRZEX, 0.4},
        {"AU", CB.APTK2, 2.9e-37},
        {"AV", CB.ALPEX, -2.0e6},
        {"MUT", double(CB.MUTYP), 0},
        {"MUN", CB.HMUN8, 1.3e17},
        {"MUP", CB.HMUP2, 400.0},
        {"MUE", CB.HEP4, -0.5},
    };
    for (const auto& v : values) EXPECT_DOUBLE_EQ(v.value, v.expected) << v.key;
    EXPECT_EQ(CB.AUSTYP.view(), "IAN");
    EXPECT_EQ(CB.METR.view(), "XX");
    EXPECT_FALSE(CB.DIALOG);
    EXPECT_EQ(sim::CBTXT.DCKCM1.trimmed(), "! KAVRO full deck: every key set once, 300 um PI");
}

TEST_F(DeckReader, WritesTheHeadingBeforeTheEcho) {
    const std::string deck = example("Kavro-input.dat");
    ASSERT_EQ(readin(deck.c_str()), RETURNED);
    const std::vector<std::string> prot = protocol();
    ASSERT_GE(prot.size(), 6u);
    std::string name = "C:\\Kavro_win\\Kavro-input.dat";
    name.resize(40, ' ');
    // The protocol opens with a blank line, the deck name padded to 40 characters, a blank line,
    // 129 stars and another blank line; the first deck line's echo is sixth.
    EXPECT_EQ(prot[0], "");
    EXPECT_EQ(prot[1], " Input file: " + name);
    EXPECT_EQ(prot[2], "");
    EXPECT_EQ(prot[3], " " + std::string(129, '*'));
    EXPECT_EQ(prot[4], "");
    EXPECT_EQ(prot[5], " ! KAVRO example: PIN diode, turn-off at 600 V");
    EXPECT_EQ(CB.NMAX, 124);
    // This example turns dialog off, and IUERR is then the protocol unit.
    EXPECT_FALSE(CB.DIALOG);
    EXPECT_EQ(CB.IUERR, CB.IUPROT);
    EXPECT_TRUE(drive.exists(decktest::DECK_NAME));
    EXPECT_FALSE(platform::unit_connected(CB.IUDECK));
}

// Before the call, Datpt is opened empty and Datpx holds data. After the early stop, the empty
// Datpt is gone and Datpx is kept.
TEST_F(DeckReader, MissingDeckStopsTheProgram) {
    platform::OpenSpec empty;
    empty.name = "C:\\Kavro_win\\Kavro_dat\\Datpt.dat";
    ASSERT_EQ(platform::open_unit(CB.IUPT, empty), 0);
    drive.write_file("C:\\Kavro_win\\Kavro_dat\\Datpx.dat", "data");
    platform::OpenSpec kept;
    kept.name = "C:\\Kavro_win\\Kavro_dat\\Datpx.dat";
    ASSERT_EQ(platform::open_unit(CB.IUPX, kept), 0);

    EXPECT_EQ(readin(nullptr), sim::EARLY_STOP_STATUS);
    // The screen gets a blank line and then records 4 and 5, while the protocol stays empty.
    EXPECT_EQ(screen, " \n" + std::string(MSG(4)) + "\n" + std::string(MSG(5)) + "\n");
    EXPECT_FALSE(drive.exists(decktest::DECK_NAME));
    EXPECT_FALSE(drive.exists("C:\\Kavro_win\\Kavro_dat\\Datpt.dat"));
    EXPECT_TRUE(drive.exists("C:\\Kavro_win\\Kavro_dat\\Datpx.dat"));
    EXPECT_TRUE(protocol().empty());
}

TEST_F(DeckReader, DeckThatCannotBeOpenedEndsWithCode11) {
    drive.write_file("C:\\Kavro_win\\Kavro-input.dat\\inside", "");  // the deck's name is a directory
    // The open fails with IOSTAT 140, and the run ends with code 11.
    EXPECT_EQ(readin(nullptr), 11);
    // The 75 characters are " \n" (2), the message line (30), the path line (30) and " IOSTAT=
    // 140\n" (13).
    EXPECT_EQ(screen.substr(0, 75), " \n Error during opening of file\n C:\\Kavro_win\\Kavro-input.dat\n IOSTAT= 140\n");
    EXPECT_NE(screen.find(" program end, TYP = 11"), std::string::npos);
}

TEST_F(DeckReader, LineFaultsEndTheRunAndKeepTheDeck) {
    // "TI 1.0" has no "=", so the deck is faulty and the run ends with 15. The deck file stays on
    // the drive and its unit is closed.
    EXPECT_EQ(readin("DX=10*1.0E-3\nTI 1.0\n"), 15);
    EXPECT_TRUE(drive.exists(decktest::DECK_NAME));
    EXPECT_FALSE(platform::unit_connected(CB.IUDECK));
}

TEST_F(DeckReader, DefaultsHoldWhereTheDeckIsSilent) {
    // Only TI and DX are set here. Everything else comes from the deck defaults: DTOUT 2, MO on
    // the left and CU on the right with their looked-up constants, a single TAUN0 entry followed
    // by zero, and output code "UL ".
    ASSERT_EQ(readin("! comments\nTI=0,1E-6\nDX=10*1.0E-3\n"), RETURNED);
    EXPECT_EQ(CB.TFIN, 1.0e-6);
    EXPECT_EQ(CB.DTOUT, 2);
    EXPECT_EQ(CB.CPUMAX, 32000.0);
    EXPECT_EQ(CB.ZK, 2.5e-8);
    EXPECT_EQ(CB.DTMAXI, 0.001);
    EXPECT_EQ(CB.DTMINI, 1e-16);
    EXPECT_EQ(CB.METL.view(), "MO");
    EXPECT_EQ(CB.METR.view(), "CU");
    EXPECT_EQ(CB.RHOMCL, 2.703);
    EXPECT_EQ(CB.LAMBDL, 1.35);
    EXPECT_EQ(CB.RHOMCR, 3.513);
    EXPECT_EQ(CB.LAMBDR, 3.981);
    EXPECT_EQ(CB.TAUN0(1), 3e-6);
    EXPECT_EQ(CB.TAUN0(2), 0.0);
    EXPECT_EQ(CB.DON0(1), 7.7e13);
    EXPECT_EQ(CB.AUSTYP.view(), "UL ");
    EXPECT_EQ(CB.EHEMODE, 1);
}

}  // namespace

}  // namespace readin_test
