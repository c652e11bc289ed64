// The R-L-C snubber across the diode and the diode's parallel capacitance,
// shared by the switching circuit and the current source behind a snubber.
#pragma once

#include "simulator/ground/cb.h"
#include "simulator/transient/update_stages.h"

namespace sim {

// Time derivative of the diode voltage (V/s) with the step's per-second
// coefficients.
inline double diode_voltage_rate() {
    const CBRecord& c = CB;
    return STEPW.BDFS0 * c.UDIO + STEPW.BDFS1 * c.UDIO1 + STEPW.BDFS2 * c.UDIO2;
}

// Solves UDIO = R*IC + L2*D(IC) + UC and IC = C*D(UC) for the present UDIO,
// stores UC and IC, and returns d(IC + CPAR*D(UDIO))/dUDIO, the admittance
// that the snubber and the parallel capacitance add to the diode node.
inline double solve_snubber() {
    CBRecord& c = CB;
    const StepWork& w = STEPW;
    const double z = c.R + w.BDFS0 * c.L2;
    const double y = -w.BDFS0 * c.C;
    const double p = c.UDIO - c.L2 * (w.BDFS1 * c.IC1 + w.BDFS2 * c.IC2);
    const double q = c.C * (w.BDFS1 * c.UC1 + w.BDFS2 * c.UC2);
    const double det = z * y - 1.0;
    c.UC = (z * q - p) / det;
    c.IC = (y * p - q) / det;
    return y / det + w.BDFS0 * c.CPAR;
}

}  // namespace sim
