// Checks of the irradiation model (deck key EHE: how the centres divide into
// K, A and VV centres, and which parameter set the model takes) and of the
// A centre's acceptor level (AZ).
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

void add_irradiation_checks(std::vector<Check>& t) {
    t.push_back(two_sided(" AXK_HE.LT.0D0 ", " AXK_HE.GT.10D0", [] { return outside(CB.AXK_HE, CB.ZERO, CB.TEN); }));
    t.push_back(two_sided(" AXK_EE.LT.0D0 ", " AXK_EE.GT.10D0", [] { return outside(CB.AXK_EE, CB.ZERO, CB.TEN); }));
    t.push_back(two_sided(" VXK_HE.LT.0D0 ", " VXK_HE.GT.10D0", [] { return outside(CB.VXK_HE, CB.ZERO, CB.TEN); }));
    t.push_back(two_sided(" VXK_EE.LT.0D0 ", " VXK_EE.GT.10D0", [] { return outside(CB.VXK_EE, CB.ZERO, CB.TEN); }));
    t.push_back(two_sided(" EHEMODE.LT.1 ", " EHEMODE.GT.2", [] { return CB.EHEMODE < 1 || CB.EHEMODE > 2; }));
    // Both bounds in one text of its own.
    t.push_back(single(" BAZAKZ.LE.0D0.OR.BAZAKZ.GE.1D2",
                       [] { return le(CB.BAZAKZ, CB.ZERO) || ge(CB.BAZAKZ, 100.0); }));
    t.push_back(two_sided(" ECAAZ.LT.0D0 ", " ECAAZ.GT.EGMIN", [] { return outside(CB.ECAAZ, CB.ZERO, CB.EGMIN); }));
    t.push_back(single(" CNAZ1.LT.0D0", [] { return lt(CB.CNAZ1, CB.ZERO); }));
    t.push_back(two_sided(" CNAZ2.LT.10D0 ", " CNAZ2.GT.1D3", [] { return outside(CB.CNAZ2, CB.TEN, 1000.0); }));
    t.push_back(single(" CNAZ12.LT.0D0", [] { return lt(CB.CNAZ12, CB.ZERO); }));
    t.push_back(two_sided(" CNAZ22.LT.10D0 ", " CNAZ22.GT.1D3", [] { return outside(CB.CNAZ22, CB.TEN, 1000.0); }));
    t.push_back(single(" CPAZ1.LT.0D0", [] { return lt(CB.CPAZ1, CB.ZERO); }));
    t.push_back(two_sided(" CPAZ2.LT.-10D0 ", " CPAZ2.GT.0D0", [] { return outside(CB.CPAZ2, -CB.TEN, CB.ZERO); }));
}

}  // namespace sim::deck_checks
