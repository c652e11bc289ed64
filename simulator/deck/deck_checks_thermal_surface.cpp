// Checks of the thermal resistances at the two contacts (deck key RT), of the
// surface recombination velocities with their temperature exponents (SU) and
// of the field values at the two ends of the device (EF).
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

// Twenty-six single rows: each word is checked against its lower bound and then its upper bound.
// Both compares are strict, so a value on a bound passes. A non-finite word meets the condition of
// both its rows.
void add_thermal_surface_checks(std::vector<Check>& t) {
    // Zero is allowed at each contact; the deck default 0.16129 lies inside the range.
    t.push_back(single(" RTHN.LT.0D0", [] { return lt(CB.RTHN, CB.ZERO); }));
    t.push_back(single(" RTHN.GT.1D6", [] { return gt(CB.RTHN, CB.R1D6); }));
    t.push_back(single(" RTHL.LT.0D0", [] { return lt(CB.RTHL, CB.ZERO); }));
    t.push_back(single(" RTHL.GT.1D6", [] { return gt(CB.RTHL, CB.R1D6); }));
    t.push_back(single(" RTHR.LT.0D0", [] { return lt(CB.RTHR, CB.ZERO); }));
    t.push_back(single(" RTHR.GT.1D6", [] { return gt(CB.RTHR, CB.R1D6); }));
    // Each velocity must lie between R1DM30 and R1D30; the deck default of 1e7 passes both rows.
    t.push_back(single(" SPL0.LT.1D-30", [] { return lt(CB.SPL0, CB.R1DM30); }));
    t.push_back(single(" SPL0.GT.1D30", [] { return gt(CB.SPL0, CB.R1D30); }));
    // Each exponent must lie in [-TEN, TEN], bounds included; the deck default of -1.0 passes.
    t.push_back(single(" SPLEX.LT.-10D0", [] { return lt(CB.SPLEX, -CB.TEN); }));
    t.push_back(single(" SPLEX.GT.10D0", [] { return gt(CB.SPLEX, CB.TEN); }));
    t.push_back(single(" SNL0.LT.1D-30", [] { return lt(CB.SNL0, CB.R1DM30); }));
    t.push_back(single(" SNL0.GT.1D30", [] { return gt(CB.SNL0, CB.R1D30); }));
    t.push_back(single(" SNLEX.LT.-10D0", [] { return lt(CB.SNLEX, -CB.TEN); }));
    t.push_back(single(" SNLEX.GT.10D0", [] { return gt(CB.SNLEX, CB.TEN); }));
    t.push_back(single(" SPR0.LT.1D-30", [] { return lt(CB.SPR0, CB.R1DM30); }));
    t.push_back(single(" SPR0.GT.1D30", [] { return gt(CB.SPR0, CB.R1D30); }));
    t.push_back(single(" SPREX.LT.-10D0", [] { return lt(CB.SPREX, -CB.TEN); }));
    t.push_back(single(" SPREX.GT.10D0", [] { return gt(CB.SPREX, CB.TEN); }));
    t.push_back(single(" SNR0.LT.1D-30", [] { return lt(CB.SNR0, CB.R1DM30); }));
    t.push_back(single(" SNR0.GT.1D30", [] { return gt(CB.SNR0, CB.R1D30); }));
    t.push_back(single(" SNREX.LT.-10D0", [] { return lt(CB.SNREX, -CB.TEN); }));
    t.push_back(single(" SNREX.GT.10D0", [] { return gt(CB.SNREX, CB.TEN); }));
    // EFELDP and EFELDN share the bounds -1e4 and 1e4, both allowed; the default 0 passes.
    t.push_back(single(" EFELDP.LT.-1D4", [] { return lt(CB.EFELDP, -1e4); }));
    t.push_back(single(" EFELDP.GT.1D4", [] { return gt(CB.EFELDP, 1e4); }));
    t.push_back(single(" EFELDN.LT.-1D4", [] { return lt(CB.EFELDN, -1e4); }));
    t.push_back(single(" EFELDN.GT.1D4", [] { return gt(CB.EFELDN, 1e4); }));
}

}  // namespace sim::deck_checks
