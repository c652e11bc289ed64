// Checks of the recombination centre: its donor level (deck key RZD) and its
// acceptor level (RZA), and the rule that the two capture coefficients of a
// level are zero together or not at all.
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

void add_recombination_centre_checks(std::vector<Check>& t) {
    // Donor level.
    t.push_back(single(" BRZDON.LE.0D0", [] { return le(CB.BRZDON, CB.ZERO); }));
    t.push_back(single(" BRZDON.GE.1D2", [] { return ge(CB.BRZDON, 100.0); }));
    t.push_back(single(" EDVRZ.LT.0D0", [] { return lt(CB.EDVRZ, CB.ZERO); }));
    t.push_back(single(" EDVRZ.GT.EGMIN", [] { return gt(CB.EDVRZ, CB.EGMIN); }));
    t.push_back(single(" BPRZMA.LT.0D0", [] { return lt(CB.BPRZMA, CB.ZERO); }));
    t.push_back(single(" BNRZMA.LT.0D0", [] { return lt(CB.BNRZMA, CB.ZERO); }));
    t.push_back(single(" BPRZEX.LT.-10D0", [] { return lt(CB.BPRZEX, -CB.TEN); }));
    t.push_back(single(" BPRZEX.GT.10D0", [] { return gt(CB.BPRZEX, CB.TEN); }));
    t.push_back(single(" BNRZEX.LT.-10D0", [] { return lt(CB.BNRZEX, -CB.TEN); }));
    t.push_back(single(" BNRZEX.GT.10D0", [] { return gt(CB.BNRZEX, CB.TEN); }));
    // Acceptor level.
    t.push_back(single(" BRZAKZ.LE.0D0", [] { return le(CB.BRZAKZ, CB.ZERO); }));
    t.push_back(single(" BRZAKZ.GE.1D2", [] { return ge(CB.BRZAKZ, 100.0); }));
    t.push_back(single(" ECARZ.LT.0D0", [] { return lt(CB.ECARZ, CB.ZERO); }));
    t.push_back(single(" ECARZ.GT.EGMIN", [] { return gt(CB.ECARZ, CB.EGMIN); }));
    t.push_back(single(" APRZMA.LT.0D0", [] { return lt(CB.APRZMA, CB.ZERO); }));
    t.push_back(single(" ANRZMA.LT.0D0", [] { return lt(CB.ANRZMA, CB.ZERO); }));
    t.push_back(single(" APRZEX.LT.-10D0", [] { return lt(CB.APRZEX, -CB.TEN); }));
    t.push_back(single(" APRZEX.GT.10D0", [] { return gt(CB.APRZEX, CB.TEN); }));
    t.push_back(single(" ANRZEX.LT.-10D0", [] { return lt(CB.ANRZEX, -CB.TEN); }));
    t.push_back(single(" ANRZEX.GT.10D0", [] { return gt(CB.ANRZEX, CB.TEN); }));
    // A level whose hole capture is off must have its electron capture off too,
    // and the other way round.
    t.push_back(conditional(" BPRZMA.EQ.0D0 ", " BNRZMA.NE.0D0",
                            [] { return zero_and_nonzero(CB.BPRZMA, CB.BNRZMA, CB.TINY); }));
    t.push_back(conditional(" BPRZMA.NE.0D0 ", " BNRZMA.EQ.0D0",
                            [] { return zero_and_nonzero(CB.BNRZMA, CB.BPRZMA, CB.TINY); }));
    t.push_back(conditional(" APRZMA.EQ.0D0 ", " ANRZMA.NE.0D0",
                            [] { return zero_and_nonzero(CB.APRZMA, CB.ANRZMA, CB.TINY); }));
    t.push_back(conditional(" APRZMA.NE.0D0 ", " ANRZMA.EQ.0D0",
                            [] { return zero_and_nonzero(CB.ANRZMA, CB.APRZMA, CB.TINY); }));
}

}  // namespace sim::deck_checks
