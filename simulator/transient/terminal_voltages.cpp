// Terminal voltages of the device from its field: the diode voltage over the
// whole mesh, the gate voltage over the anode-side region up to IANOD and the
// anode-short voltage over the cathode-side region beyond IGATE. Each starts
// from the negated field integral of the zero-bias equilibrium, so all three
// are zero at equilibrium.
#include "simulator/ground/cb.h"
#include "simulator/physics/circuit_coupling.h"
#include "simulator/transient/update_stages.h"

namespace sim {

void step_terminal_voltages() {
    CBRecord& c = CB;
    // The equilibrium routine keeps the offset of the path 2..IANOD in UDIFA
    // and that of the path IGATE+1..NMAX in UDIFG.
    c.UDIO = path_voltage(c.UDIF, 2, c.NMAX);
    c.UG = path_voltage(c.UDIFA, 2, c.IANOD);
    c.UAN = path_voltage(c.UDIFG, c.IGATE + 1, c.NMAX);
}

}  // namespace sim
