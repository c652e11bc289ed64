// The deck reader's own state: the current line with its significant length
// and value position, the deck flag, the comment and contact-code flags and
// the fill counts of the table keys. None of it belongs to CB: it is not
// saved with the restart image and no user of the tables sees it.
#pragma once

#include <cstdint>

namespace sim {

// Characters of a deck line as read; values stand in the first 80.
constexpr int DECK_LINE_LENGTH = 129;
constexpr int DECK_SIGNIFICANT_LENGTH = 80;
// Entries of every deck table (and of the mesh steps given by DX).
constexpr int DECK_TABLE_ENTRIES = 1000;

// Fill counts of the table keys: the entry that the key's next value fills.
struct DeckTableCounts {
    std::int32_t NDX = 1, NDW = 1, NAX = 1, NAW = 1, NRZX = 1, NRZW = 1;
    std::int32_t LZ = 1, LW = 1, RZE = 1, RW = 1, TNX = 1, TNW = 1, TPX = 1, TPW = 1, IGT = 1, IGW = 1;
};

struct DeckReaderState {
    // DCKLIN(p) is position p of the line, 1-based.
    char line[DECK_LINE_LENGTH];
    char& DCKLIN(int p) { return line[p - 1]; }
    char DCKLIN(int p) const { return line[p - 1]; }

    // Position of the last non-blank character (0 for a blank line).
    std::int32_t DCKLEN = 0;
    // Position where the next value of the line begins.
    std::int32_t DCKPOS = 0;

    // Cleared by every line fault and every faulty field; never set again.
    bool DECKOK = true;
    // The first and the second comment line are still to be taken.
    bool take_comment1 = true, take_comment2 = true;
    // Cleared by a faulty code field of the left / right contact metal: that
    // side's code is not looked up again for the rest of the deck.
    bool left_code_ok = true, right_code_ok = true;

    DeckTableCounts counts;

    DeckReaderState();
};

inline DeckReaderState DECK;

// Restores the state the reader has when the program starts.
void reset_deck_reader();

}  // namespace sim
