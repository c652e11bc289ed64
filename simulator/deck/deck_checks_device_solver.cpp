// Checks of single device and solver parameters: the device area, the mesh
// size, the error bound of the time-step control and the thermal resistance
// between the silicon and the left metal layer.
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

void add_device_solver_checks(std::vector<Check>& t) {
    t.push_back(single(" AQUER.LE.0D0", [] { return le(CB.AQUER, CB.ZERO); }));
    t.push_back(single(" NMAX.LT.4", [] { return CB.NMAX < 4; }));
    t.push_back(single(" FEHL2.LT.1D-6", [] { return lt(CB.FEHL2, 1e-6); }));
    // The bound allows 1e-8 more than its text names: the sum is formed first.
    t.push_back(single(" FEHL2.GT.1D-2", [] {
        const double bound = CB.EM2 + CB.EM8;
        return gt(CB.FEHL2, bound);
    }));
    t.push_back(single(" RTHP.LT.0D0", [] { return lt(CB.RTHP, CB.ZERO); }));
    t.push_back(single(" RTHP.GT.1D6", [] { return gt(CB.RTHP, CB.R1D6); }));
}

}  // namespace sim::deck_checks
