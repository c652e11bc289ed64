// The diode current as the total current density of every mesh interval,
// corrected for the current that leaves through the anode short (intervals up
// to IANOD) and the current fed in through the gate (intervals beyond IGATE);
// the circuit test of the pass; and the reverse-recovery charge of the
// switching circuit.
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/physics/circuit_coupling.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

// Charge (A times solver time units, i.e. uAs) that has flowed in reverse
// direction since the current crossed zero.
void accumulate_recovery_charge() {
    CBRecord& c = CB;
    const double dt = c.T - c.TOLD1;
    if (c.IDI1 > 0.0) {
        // zero crossing inside the step: only the triangle after it counts
        c.QRR = c.QRR1 - 0.5 * dt * c.IDI * c.IDI / (c.IDI - c.IDI1);
    } else {
        c.QRR = c.QRR1 - 0.5 * (c.IDI + c.IDI1) * dt;
    }
}

}  // namespace

void step_contact_currents() {
    CBRecord& c = CB;
    StepWork& w = STEPW;
    distribute_contact_currents();

    const double a = c.IDI / c.AQUER;
    w.TOLJ = 1e-8 * (std::fabs(a) + 0.1);
    const bool current_settled = std::fabs(a - w.JDIOLD) < 1e-6 * (std::fabs(a) + 0.1);
    const bool voltage_settled = std::fabs(w.UDIOLD - c.UDIO) < 1e-6 * (std::fabs(c.UDIO) + 1.0);
    c.KONV(2) = current_settled && voltage_settled;

    if (c.SIMTYP == 0 && bool(c.KONV(2)) && c.IDI < 0.0) accumulate_recovery_charge();
}

}  // namespace sim
