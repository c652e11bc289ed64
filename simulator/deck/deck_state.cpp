#include "simulator/deck/deck_state.h"

#include <cstring>

namespace sim {

// Construction blanks the line buffer; reset rebuilds every field fresh.
DeckReaderState::DeckReaderState() { std::memset(line, ' ', sizeof line); }

void reset_deck_reader() { DECK = DeckReaderState{}; }

}  // namespace sim
