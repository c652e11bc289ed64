#include "simulator/deck/parsin.h"
namespace sim {
void PARSIN() {}
}  // namespace sim
