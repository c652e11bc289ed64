// Checks of the SRH parameters (deck key SR), the temperature coefficients of
// the band-gap narrowing (BG), the contact metals (ME), the run limits (TI)
// and, for the simulation types that use them, the current-sweep parameters
// (DL).
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

// Each lambda reads CB when the check runs, not when the static table is built. So these bounds
// see whatever NREF, the time limits and SIMTYP hold at the moment run_deck_checks is called.
void add_band_metal_step_checks(std::vector<Check>& t) {
    t.push_back(single(" NREF.LT.1D0", [] { return lt(CB.NREF, CB.ONE); }));
    t.push_back(single(" NREF.GT.1D30", [] { return gt(CB.NREF, CB.R1D30); }));
    t.push_back(single(" GAMAS.LT.0D0", [] { return lt(CB.GAMAS, CB.ZERO); }));
    t.push_back(single(" GAMAS.GT.1D1", [] { return gt(CB.GAMAS, CB.TEN); }));
    t.push_back(single(" BGNCTK.LT.-1D0", [] { return lt(CB.BGNCTK, -CB.ONE); }));
    t.push_back(single(" BGNCTK.GT.1D0", [] { return gt(CB.BGNCTK, CB.ONE); }));
    t.push_back(single(" BGNVTK.LT.-1D0", [] { return lt(CB.BGNVTK, -CB.ONE); }));
    t.push_back(single(" BGNVTK.GT.1D0", [] { return gt(CB.BGNVTK, CB.ONE); }));
    // Contact metals, whatever their codes.
    t.push_back(single(" XMETL.LE.0D0", [] { return le(CB.XMETL, CB.ZERO); }));
    // XMETL and XMETR fail at zero as well as below it, so each metal value must be strictly
    // positive.
    t.push_back(single(" XMETR.LE.0D0", [] { return le(CB.XMETR, CB.ZERO); }));
    t.push_back(single(" RHOMCL.LE.0D0", [] { return le(CB.RHOMCL, CB.ZERO); }));
    t.push_back(single(" RHOMCL.GT.10D0", [] { return gt(CB.RHOMCL, CB.TEN); }));
    t.push_back(single(" LAMBDL.LE.0D0", [] { return le(CB.LAMBDL, CB.ZERO); }));
    t.push_back(single(" LAMBDL.GT.100D0", [] { return gt(CB.LAMBDL, 100.0); }));
    t.push_back(single(" RHOMCR.LE.0D0", [] { return le(CB.RHOMCR, CB.ZERO); }));
    t.push_back(single(" RHOMCR.GT.10D0", [] { return gt(CB.RHOMCR, CB.TEN); }));
    t.push_back(single(" LAMBDR.LE.0D0", [] { return le(CB.LAMBDR, CB.ZERO); }));
    t.push_back(single(" LAMBDR.GT.100D0", [] { return gt(CB.LAMBDR, 100.0); }));
    // Run limits.
    t.push_back(single(" CPUMAX.LE.0D0", [] { return le(CB.CPUMAX, CB.ZERO); }));
    // CPUMAX must lie above 0 and at most 320000.
    t.push_back(single(" CPUMAX.GT.320000D0", [] { return gt(CB.CPUMAX, 320000.0); }));
    t.push_back(single(" DTMINI.LT.1D-30", [] { return lt(CB.DTMINI, 1e-30); }));
    t.push_back(single(" DTMINI.GT.1D-3", [] { return gt(CB.DTMINI, 1e-3); }));
    t.push_back(single(" DTMAXI.LE.DMAX1(DTMINI,1D-12)", [] {
        // The lower limit for DTMAXI is the larger of DTMINI and 1e-12. With DTMINI = 1e-15 the
        // bound is 1e-12, so DTMAXI = 1e-12 still fails. With DTMINI = 1e-6 the bound is 1e-6, so
        // DTMAXI must lie above 1e-6.
        const double bound = CB.DTMINI <= 1e-12 ? 1e-12 : CB.DTMINI;
        return le(CB.DTMAXI, bound);
    }));
    t.push_back(single(" DTMAXI.GT.1D3", [] { return gt(CB.DTMAXI, 1000.0); }));
    // Current sweep: only the types that use it.
    t.push_back(conditional(" SIMTYP.EQ.3 ", " DLKEXP.LT.1D0", [] { return CB.SIMTYP == 3 && lt(CB.DLKEXP, CB.ONE); }));
    // A conditional check is reported as its two texts joined by message 232. When SIMTYP is
    // anything other than 2, 3 or 5, none of these sweep checks can fail.
    t.push_back(conditional(" SIMTYP.EQ.3 ", " DLKEXP.GT.10D0", [] { return CB.SIMTYP == 3 && gt(CB.DLKEXP, CB.TEN); }));
    t.push_back(conditional(" SIMTYP.EQ.3 ", " DLKMIN.LE.0D0", [] { return CB.SIMTYP == 3 && le(CB.DLKMIN, CB.ZERO); }));
    t.push_back(conditional(" SIMTYP.EQ.3 ", " DLKMIN.GE.I0", [] { return CB.SIMTYP == 3 && ge(CB.DLKMIN, CB.I0); }));
    // For type 3, DLKMIN must lie strictly between 0 and I0. For types 2 and 5, a DLKMIN of zero
    // passes, because only lt(DLKMIN, 0) fails there.
    t.push_back(conditional(" SIMTYP.EQ.2 BZW.5 ", " DLKMIN.LT.0",
                            [] { return (CB.SIMTYP == 2 || CB.SIMTYP == 5) && lt(CB.DLKMIN, CB.ZERO); }));
    t.push_back(conditional(" SIMTYP.EQ.2 BZW.5 ", " DLKMIN.GE.I0",
                            [] { return (CB.SIMTYP == 2 || CB.SIMTYP == 5) && ge(CB.DLKMIN, CB.I0); }));
}

}  // namespace sim::deck_checks
