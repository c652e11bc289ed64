// Checks of the donor and acceptor dopant levels (deck keys DON and AKZ).
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

// Each dopant level gets ten checks. Its degeneracy must lie strictly between 0 and 100, and its
// level between 0 and EGMIN. Both capture prefactors must be strictly positive, and both exponents
// must lie in -10..10.
void add_dopant_checks(std::vector<Check>& t) {
    // Donor: degeneracy, level below the conduction band, capture laws.
    t.push_back(single(" BDONAT.LE.0D0", [] { return le(CB.BDONAT, CB.ZERO); }));
    t.push_back(single(" BDONAT.GE.1D2", [] { return ge(CB.BDONAT, 100.0); }));
    t.push_back(single(" ECDDO.LT.0D0", [] { return lt(CB.ECDDO, CB.ZERO); }));
    // EGMIN is read from CB each time the check runs, so this bound follows whatever value EGMIN
    // holds at that point.
    t.push_back(single(" ECDDO.GT.EGMIN", [] { return gt(CB.ECDDO, CB.EGMIN); }));
    t.push_back(single(" RPDOMA.LE.0D0", [] { return le(CB.RPDOMA, CB.ZERO); }));
    t.push_back(single(" RNDOMA.LE.0D0", [] { return le(CB.RNDOMA, CB.ZERO); }));
    t.push_back(single(" RPDOEX.LT.-10D0", [] { return lt(CB.RPDOEX, -CB.TEN); }));
    t.push_back(single(" RPDOEX.GT.10D0", [] { return gt(CB.RPDOEX, CB.TEN); }));
    t.push_back(single(" RNDOEX.LT.-10D0", [] { return lt(CB.RNDOEX, -CB.TEN); }));
    t.push_back(single(" RNDOEX.GT.10D0", [] { return gt(CB.RNDOEX, CB.TEN); }));
    // Acceptor: the same rules.
    t.push_back(single(" BAKZEP.LE.0D0", [] { return le(CB.BAKZEP, CB.ZERO); }));
    t.push_back(single(" BAKZEP.GE.1D2", [] { return ge(CB.BAKZEP, 100.0); }));
    t.push_back(single(" EAVAK.LT.0D0", [] { return lt(CB.EAVAK, CB.ZERO); }));
    t.push_back(single(" EAVAK.GT.EGMIN", [] { return gt(CB.EAVAK, CB.EGMIN); }));
    // A zero prefactor fails here, whereas the recombination centre's capture maxima may be zero
    // as long as both of a pair are.
    t.push_back(single(" RPAKMA.LE.0D0", [] { return le(CB.RPAKMA, CB.ZERO); }));
    t.push_back(single(" RNAKMA.LE.0D0", [] { return le(CB.RNAKMA, CB.ZERO); }));
    t.push_back(single(" RPAKEX.LT.-10D0", [] { return lt(CB.RPAKEX, -CB.TEN); }));
    t.push_back(single(" RPAKEX.GT.10D0", [] { return gt(CB.RPAKEX, CB.TEN); }));
    t.push_back(single(" RNAKEX.LT.-10D0", [] { return lt(CB.RNAKEX, -CB.TEN); }));
    t.push_back(single(" RNAKEX.GT.10D0", [] { return gt(CB.RNAKEX, CB.TEN); }));
}

}  // namespace sim::deck_checks
