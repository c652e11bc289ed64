// A drive C with the protocol open, CB and the deck reader at their
// program-start state, and helpers to run the deck reader on a deck text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_drive.h"

namespace decktest {

inline constexpr const char* PROT = "C:\\Kavro_win\\Kavro-output.dat";
inline constexpr const char* DECK_NAME = "C:\\Kavro_win\\Kavro-input.dat";

// Records of a protocol file (CR LF ended).
std::vector<std::string> records(const std::string& bytes);

class DeckTest : public ::testing::Test {
protected:
    testsupport::TempDrive drive;
    std::string screen;  // what the last run wrote on the screen

    void SetUp() override;

    // Opens the protocol anew (empty).
    void fresh_protocol();
    // The protocol's records so far.
    std::vector<std::string> protocol();

    // Writes the deck, opens it on IUDECK, stores the defaults and runs
    // PARSIN. Returns the exit status of the stop, or -1 when PARSIN returned.
    int parse(const std::string& deck);
    // Writes the deck (unless null) and runs READIN; status as above.
    int readin(const char* deck);
};

}  // namespace decktest
