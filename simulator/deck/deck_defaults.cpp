#include "simulator/deck/deck_defaults.h"
namespace sim {
void set_deck_defaults() {}
}  // namespace sim
