#include "simulator/deck/deck_checks.h"
namespace sim {
void run_deck_checks() {}
}  // namespace sim
