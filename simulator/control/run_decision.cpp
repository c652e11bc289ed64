#include "simulator/control/run_decision.h"

#include "simulator/control/prgend.h"

namespace sim {

// The set-up of a new run and the restart branch come with the device model;
// until then a run ends normally after its deck has been read and checked.
void run_decision() { PRGEND(1); }

}  // namespace sim
