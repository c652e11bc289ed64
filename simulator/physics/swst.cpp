#include "simulator/physics/swst.h"

#include "simulator/control/prgend.h"

namespace sim {

// The transient loop is not built yet: a run whose stationary start is done
// ends normally there.
void SWST() { PRGEND(1); }

}  // namespace sim
