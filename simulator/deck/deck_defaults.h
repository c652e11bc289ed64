#pragma once
namespace sim {
// Stores the default of every deck parameter into CB.
void set_deck_defaults();
}  // namespace sim
