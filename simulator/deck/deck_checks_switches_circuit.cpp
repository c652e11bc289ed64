// Checks of the model switches and of the circuit: inductances, snubber,
// battery voltage and its oscillation, gate and anode, the initial current
// density and the conditions that each simulation type places on the battery
// voltage and the initial current.
#include <cmath>

#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

void add_switch_circuit_checks(std::vector<Check>& t) {
    // Model switches.
    t.push_back(single(" MODELL.LT.0", [] { return CB.MODELL < 0; }));
    t.push_back(single(" MODELL.GT.1", [] { return CB.MODELL > 1; }));
    t.push_back(single(" BGNTYP.LT.0", [] { return CB.BGNTYP < 0; }));
    t.push_back(single(" BGNTYP.GT.1", [] { return CB.BGNTYP > 1; }));
    t.push_back(single(" SIMTYP.LT.0", [] { return CB.SIMTYP < 0; }));
    t.push_back(single(" SIMTYP.GT.5", [] { return CB.SIMTYP > 5; }));
    t.push_back(single(" MUTYP.LT.0", [] { return CB.MUTYP < 0; }));
    t.push_back(single(" MUTYP.GT.1", [] { return CB.MUTYP > 1; }));
    // Circuit.
    t.push_back(single(" L1.LE.0D0", [] { return le(CB.L1, CB.ZERO); }));
    t.push_back(single(" L0.LT.0D0", [] { return lt(CB.L0, CB.ZERO); }));
    t.push_back(single(" L1+L0.GT.1D30", [] {
        const double sum = CB.L1 + CB.L0;
        return gt(sum, CB.R1D30);
    }));
    t.push_back(single(" IK.LT.0D0", [] { return lt(CB.IK, CB.ZERO); }));
    t.push_back(single(" IST.LE.0D0", [] { return le(CB.IST, CB.ZERO); }));
    t.push_back(single(" R.LE.0D0", [] { return le(CB.R, CB.ZERO); }));
    t.push_back(single(" C.LE.0D0", [] { return le(CB.C, CB.ZERO); }));
    t.push_back(single(" CPAR.LT.0D0", [] { return lt(CB.CPAR, CB.ZERO); }));
    t.push_back(single(" L2.LT.0D0", [] { return lt(CB.L2, CB.ZERO); }));
    t.push_back(single(" UD.LT.0D0", [] { return lt(CB.UD, CB.ZERO); }));
    t.push_back(single(" AMPL.LT.-UD", [] { return lt(CB.AMPL, -CB.UD); }));
    t.push_back(single(" AMPL.GT.UD", [] { return gt(CB.AMPL, CB.UD); }));
    t.push_back(single(" FREQ.LT.-1D11", [] { return lt(CB.FREQ, -1e11); }));
    t.push_back(single(" FREQ.GT.1D11", [] { return gt(CB.FREQ, 1e11); }));
    t.push_back(single(" TI1.LT.0D0", [] { return lt(CB.TI1, CB.ZERO); }));
    t.push_back(single(" TI2.LT.0D0", [] { return lt(CB.TI2, CB.ZERO); }));
    t.push_back(single(" TI3.LT.0D0", [] { return lt(CB.TI3, CB.ZERO); }));
    t.push_back(single(" DXGATE.LT.0D0", [] { return lt(CB.DXGATE, CB.ZERO); }));
    t.push_back(single(" DXANOD.LT.0D0", [] { return lt(CB.DXANOD, CB.ZERO); }));
    t.push_back(single(" RG.LT.1D-6", [] { return lt(CB.RG, 1e-6); }));
    t.push_back(single(" RG.GT.1D30", [] { return gt(CB.RG, CB.R1D30); }));
    t.push_back(single(" RAN.LT.1D-6", [] { return lt(CB.RAN, 1e-6); }));
    t.push_back(single(" RAN.GT.1D30", [] { return gt(CB.RAN, CB.R1D30); }));
    t.push_back(single(" RL1PAR.LT.1D-12", [] { return lt(CB.RL1PAR, 1e-12); }));
    t.push_back(single(" RL1PAR.GT.1D30", [] { return gt(CB.RL1PAR, 1e30); }));
    // Battery voltage and initial current by simulation type. The current
    // density of every type: a zero area makes the quotient non-finite, which
    // fails the check like any value that is not a number.
    t.push_back(conditional(" SIMTYP.EQ.1 ", " UD.LE.0D0", [] { return CB.SIMTYP == 1 && le(CB.UD, CB.ZERO); }));
    t.push_back(single(" DABS(I0)/AQUER.GT.1D5", [] {
        const double density = std::fabs(CB.I0) / CB.AQUER;
        return gt(density, 1e5);
    }));
    t.push_back(conditional(" SIMTYP.EQ.0 ", " I0.LT.0D0", [] { return CB.SIMTYP == 0 && lt(CB.I0, CB.ZERO); }));
    t.push_back(conditional(" SIMTYP.EQ.1 ", " I0.LE.0D0", [] { return CB.SIMTYP == 1 && le(CB.I0, CB.ZERO); }));
    t.push_back(conditional(" SIMTYP.EQ.2 ", " I0.LE.0D0", [] { return CB.SIMTYP == 2 && le(CB.I0, CB.ZERO); }));
    t.push_back(conditional(" SIMTYP.EQ.3 ", " I0.LT.0D0", [] { return CB.SIMTYP == 3 && lt(CB.I0, CB.ZERO); }));
    t.push_back(conditional(" SIMTYP.EQ.4 ", " I0.EQ.0D0",
                            [] { return CB.SIMTYP == 4 && le(std::fabs(CB.I0), CB.R1DM300); }));
    t.push_back(conditional(" SIMTYP.EQ.5 ", " I0.LE.0D0", [] { return CB.SIMTYP == 5 && le(CB.I0, CB.ZERO); }));
}

}  // namespace sim::deck_checks
