// The diode current as the total current density of every mesh interval,
// corrected for the current that leaves through the anode short (intervals up
// to IANOD) and the current fed in through the gate (intervals beyond IGATE);
// the circuit test of the pass; and the reverse-recovery charge of the
// switching circuit.
#include <cmath>

#include "simulator/cb.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

void distribute_contact_currents() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double jdi = c.IDI / c.AQUER;
    for (int i = 1; i <= nmax + 1; ++i) c.JDI(i) = jdi;

    c.IAN = c.UAN / c.RAN;
    const double jan = c.IAN / c.AQUER;
    for (int i = 1; i <= c.IANOD; ++i) c.JDI(i) -= jan;

    // IG from the time table minus the current UG/RG of the gate resistor.
    const double jgate = (c.IG - c.UG / c.RG) / c.AQUER;
    for (int i = c.IGATE + 1; i <= nmax + 1; ++i) c.JDI(i) += jgate;
}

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
