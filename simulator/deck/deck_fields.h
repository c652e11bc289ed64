// The mechanics that every keyword group of the deck shares: handing the field
// at the value position to its parser, moving on past the next comma, groups
// of fixed values and tables that fill entry after entry.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/fortran_types.h"
#include "simulator/ground/cb.h"

namespace sim {

// The field at DCKPOS into a target of CB, with DECKOK as the fault flag.
void read_real(double& target);
void read_integer(std::int32_t& target);
void read_logical(platform::Logical& target);

// Moves DCKPOS past the next comma of the line. False when the line has no
// further field: no comma follows, or it is the last significant character.
bool next_field();

// One value position of a group of fixed values.
struct DeckTarget {
    enum class Kind { Real, Integer, Logical };
    Kind kind;
    void* target;
    DeckTarget(double& d) : kind(Kind::Real), target(&d) {}                      // NOLINT
    DeckTarget(std::int32_t& i) : kind(Kind::Integer), target(&i) {}             // NOLINT
    DeckTarget(platform::Logical& l) : kind(Kind::Logical), target(&l) {}        // NOLINT
};

// Fills the positions from left to right; the targets that the line does not
// reach keep their values. True when a further field follows the last target
// (callers with one more value of their own read it; the others ignore it).
bool read_fixed_values(std::initializer_list<DeckTarget> targets);

// Appends the fields of the line to a deck table from entry `count` on; every
// field takes up an entry, faulty or empty. A value that finds the table full
// gets the overflow warning naming the table (" DONX") and ends the line.
void append_to_table(NodeArray& table, std::int32_t& count, std::string_view name);

// The overflow warning of a full table: message 107 whole and message 223
// followed by the table's name, into the protocol; in screen mode the line
// and the same two lines on the screen. It clears DECKOK, so the run ends
// after the deck with the other line faults.
void table_overflow_warning(std::string_view name);

}  // namespace sim
