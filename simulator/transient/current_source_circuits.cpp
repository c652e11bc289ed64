// Circuit kinds 1 to 5: the diode current is prescribed as a function of
// time, alone or (kind 2) behind the snubber and the parallel capacitance.
// A prescribed current does not depend on the diode voltage, so DJDU is 0
// except where the snubber shunts the diode.
#include <algorithm>
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/physics/timtab.h"
#include "simulator/transient/snubber.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

// The same current in the diode and in both inductor words.
void prescribe(double current) {
    CBRecord& c = CB;
    c.IDI = current;
    c.IL = current;
    c.IL0 = current;
}

}  // namespace

void step_current_source_circuit() {
    CBRecord& c = CB;
    STEPW.DJDU = 0.0;
    const double x = c.T / c.ZKS;
    switch (c.SIMTYP) {
    case 1:  // decaying Gaussian pulse; the time tables are not evaluated
        prescribe(c.I0 * std::exp(-x * x));
        break;
    case 2: {  // rising Gaussian edge on a base current, behind the snubber
        TIMTAB();
        const double il = c.I0 * (1.0 - std::exp(-x * x)) + c.DLKMIN;
        c.IL = il;
        c.IL0 = il;
        const double admittance = solve_snubber();
        c.IDI = c.IL - c.IC - c.CPAR * diode_voltage_rate();
        STEPW.DJDU = -admittance / c.AQUER;
        break;
    }
    case 4:  // linear ramp reaching I0 at the end of the transient
        TIMTAB();
        prescribe(c.I0 * c.T / c.TFINS);
        break;
    case 5:  // half-wave rectified 50 Hz sine on a base current
        TIMTAB();
        prescribe(c.DLKMIN + std::max(0.0, c.I0 * std::sin(c.OMEGA * c.T)));
        break;
    default:  // kind 3 runs no transient; kind 0 has its own stage
        break;
    }
}

}  // namespace sim
