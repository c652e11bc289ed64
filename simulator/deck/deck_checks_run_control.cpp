// Checks of the run control: the initial temperature (in degrees Celsius as
// the deck gives it), the time window, the output control and ZK; and the
// last check of the phase, every mesh step.
#include <algorithm>

#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

void add_run_control_checks(std::vector<Check>& t) {
    t.push_back(single(" TEMP0.LE.TPMINC", [] { return le(CB.TEMP0, CB.TPMINC); }));
    t.push_back(single(" TEMP0.GE.TPMAXC", [] { return ge(CB.TEMP0, CB.TPMAXC); }));
    t.push_back(single(" TANF.LT.0D0", [] { return lt(CB.TANF, CB.ZERO); }));
    t.push_back(single(" TANF.GT.TFIN", [] { return gt(CB.TANF, CB.TFIN); }));
    t.push_back(single(" DTOUT.LT.-OUTMAX", [] { return CB.DTOUT < -CB.OUTMAX; }));
    t.push_back(single(" DTOUT.GT.OUTMAX", [] { return CB.DTOUT > CB.OUTMAX; }));
    t.push_back(single(" TFIN.LT.0D0", [] { return lt(CB.TFIN, CB.ZERO); }));
    t.push_back(single(" ZK.LT.1D-12", [] { return lt(CB.ZK, CB.EM12); }));
    t.push_back(single(" ZK.GT.1D-3", [] { return gt(CB.ZK, 1e-3); }));
}

void add_mesh_checks(std::vector<Check>& t) {
    Check c;
    c.form = Form::PerEntry;
    // The deck gives NMAX + 1 steps; the count never reaches past the array.
    c.entries = [] { return std::min(CB.NMAX, INTERVALS - 1) + 1; };
    c.entry_fails = [](int i) { return le(CB.DX(i), CB.ZERO); };
    c.entry_value = [](int i) { return CB.DX(i); };
    c.entry_format = "(/, ' DX(', I4, ')=', 1PD10.3, ' .LE. 0D0')";
    t.push_back(std::move(c));
}

}  // namespace sim::deck_checks
