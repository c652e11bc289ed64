/*
 * Reads the deck line held in DECK field by field. Each reader hands the field at DCKPOS to its UM
 * parser, together with the screen and protocol units, the dialog flag and DECKOK, and next_field
 * then moves DCKPOS past the next comma. read_fixed_values and append_to_table repeat this
 * read-then-advance pair until the line runs out. A full table ends the line through the overflow
 * warning.
 */
#include "simulator/deck/deck_fields.h"

#include <string>

#include "platform/fortran_io.h"
#include "simulator/deck/deck_report.h"
#include "simulator/deck/deck_state.h"
#include "simulator/deck/field_parsers.h"
#include "simulator/ground/msgtab.h"

namespace sim {

void read_real(double& target) {
    UMREAL(DECK.line, target, DECK.DCKPOS, DECK.DCKLEN, CB.IUSCR, CB.IUPROT, bool(CB.DIALOG), DECK.DECKOK);
}

void read_integer(std::int32_t& target) {
    UMINT(DECK.line, target, DECK.DCKPOS, DECK.DCKLEN, CB.IUSCR, CB.IUPROT, bool(CB.DIALOG), DECK.DECKOK);
}

void read_logical(platform::Logical& target) {
    UMLOG(DECK.line, target, DECK.DCKPOS, DECK.DCKLEN, CB.IUSCR, CB.IUPROT, bool(CB.DIALOG), DECK.DECKOK);
}

bool next_field() {
    int k = 0;
    for (int p = DECK.DCKPOS; p <= DECK.DCKLEN; ++p) {
        if (DECK.DCKLIN(p) == ',') {
            // k is the comma's offset plus one: with DCKPOS = 1 and a comma at 4, k = 4 and DCKPOS
            // becomes 5. With no comma, k stays 0 and DCKPOS does not move.
            k = p - DECK.DCKPOS + 1;
            break;
        }
    }
    DECK.DCKPOS += k;
    return k != 0 && DECK.DCKPOS <= DECK.DCKLEN;
}

bool read_fixed_values(std::initializer_list<DeckTarget> targets) {
    for (const DeckTarget& t : targets) {
        switch (t.kind) {
            // The cast gives back the type that the matching constructor stored for this kind.
            case DeckTarget::Kind::Real: read_real(*static_cast<double*>(t.target)); break;
            case DeckTarget::Kind::Integer: read_integer(*static_cast<std::int32_t*>(t.target)); break;
            case DeckTarget::Kind::Logical: read_logical(*static_cast<platform::Logical*>(t.target)); break;
        }
        if (!next_field()) return false;
    }
    return true;
}

void append_to_table(NodeArray& table, std::int32_t& count, std::string_view name) {
    for (;;) {
        // Tested before each write, so count is the next entry to fill and writing stops at entry
        // DECK_TABLE_ENTRIES; the field that overflows is dropped with the rest of the line.
        if (count > DECK_TABLE_ENTRIES) {
            table_overflow_warning(name);
            return;
        }
        read_real(table(count));
        ++count;
        if (!next_field()) return;
    }
}

void table_overflow_warning(std::string_view name) {
    // A cut table would run as another device (a shorter mesh, a profile
    // without its tail) and look like a sound result: the deck is faulty.
    DECK.DECKOK = false;
    const std::string second = std::string(MSGT(223)) + std::string(name);
    platform::write_record(CB.IUPROT, MSG(107));
    platform::write_record(CB.IUPROT, second);
    if (CB.DIALOG) {
        echo_deck_line(CB.IUSCR, DECK.line, DECK.DCKLEN, DECK_SIGNIFICANT_LENGTH);
        platform::write_record(CB.IUSCR, MSG(107));
        platform::write_record(CB.IUSCR, second);
    }
}

}  // namespace sim
