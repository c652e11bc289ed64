/*
 * Sets up each deck test on a fresh temporary drive. The simulator and deck reader go back to
 * their start state, the home directory and deck name are set, and an empty protocol is opened on
 * IUPROT. parse and readin write the deck text and run the reader with the console captured. They
 * turn a program stop into its exit status, so a test can check status, screen and protocol after
 * one call.
 */
#include "tests/simulator/deck/deck_fixture.h"

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/deck/deck_defaults.h"
#include "simulator/deck/deck_state.h"
#include "simulator/deck/parsin.h"
#include "simulator/deck/readin.h"
#include "simulator/ground/cb.h"
#include "tests/support/sim_state.h"

namespace decktest {

using sim::CB;

// Same splitting as in the protocol tests: empty records for blank lines, and no empty record
// after a trailing CR LF.
std::vector<std::string> records(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        out.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

void DeckTest::SetUp() {
    testsupport::fresh_simulator_state();
    sim::reset_deck_reader();
    sim::CBTXT.HOMDIR = "C:\\Kavro_win\\";
    sim::CBTXT.DCKNAM = "Kavro-input.dat";
    // The smallest band gap as the start-up computes it.
    CB.EGMIN = 0.8306900277;
    fresh_protocol();
}

void DeckTest::fresh_protocol() {
    platform::OpenSpec prot;
    prot.name = PROT;
    prot.status = platform::FileStatus::Replace;
    // Replace empties any protocol an earlier run left, so the records start from nothing.
    prot.action = platform::FileAction::Write;
    ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
}

std::vector<std::string> DeckTest::protocol() {
    platform::flush_unit(CB.IUPROT);
    return records(drive.read_file(PROT));
}

int DeckTest::parse(const std::string& deck) {
    drive.write_file(DECK_NAME, deck);
    platform::OpenSpec spec;
    spec.name = DECK_NAME;
    spec.status = platform::FileStatus::Old;
    spec.action = platform::FileAction::Read;
    EXPECT_EQ(platform::open_unit(CB.IUDECK, spec), 0);
    // The defaults go in after the deck is open and before PARSIN, so a value the deck omits keeps
    // its default.
    sim::set_deck_defaults();
    testsupport::ConsoleCapture console;
    // Stays -1 when PARSIN returns instead of stopping.
    int status = -1;
    try {
        sim::PARSIN();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    screen = console.output();
    return status;
}

int DeckTest::readin(const char* deck) {
    // A null deck leaves whatever deck file the drive already holds.
    if (deck != nullptr) drive.write_file(DECK_NAME, deck);
    testsupport::ConsoleCapture console;
    int status = -1;
    try {
        sim::READIN();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    screen = console.output();
    return status;
}

}  // namespace decktest
