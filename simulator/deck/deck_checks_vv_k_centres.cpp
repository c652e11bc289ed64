// Checks of the VV centre's acceptor level with its two parameter sets (deck
// keys V1Z and V2Z) and of the K centre's donor level (KZ). Both sets are
// checked whatever EHEMODE selects.
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

void add_vv_k_centre_checks(std::vector<Check>& t) {
    // VV centre.
    t.push_back(two_sided(" BVZAKZ.LE.0D0 ", " BVZAKZ.GE.1D2",
                          [] { return le(CB.BVZAKZ, CB.ZERO) || ge(CB.BVZAKZ, 100.0); }));
    t.push_back(two_sided(" ECAVZ.LT.0D0 ", " ECAVZ.GT.EGMIN", [] { return outside(CB.ECAVZ, CB.ZERO, CB.EGMIN); }));
    t.push_back(two_sided(" ECAVZ2.LT.0D0 ", " ECAVZ2.GT.EGMIN", [] { return outside(CB.ECAVZ2, CB.ZERO, CB.EGMIN); }));
    t.push_back(single(" CNVZ1.LT.0D0", [] { return lt(CB.CNVZ1, CB.ZERO); }));
    t.push_back(two_sided(" CNVZ2.LT.-10D0 ", " CNVZ2.GT.ZERO", [] { return outside(CB.CNVZ2, -CB.TEN, CB.ZERO); }));
    t.push_back(single(" CNVZ12.LT.0D0", [] { return lt(CB.CNVZ12, CB.ZERO); }));
    t.push_back(two_sided(" CNVZ22.LT.10D0 ", " CNVZ22.GT.1D3", [] { return outside(CB.CNVZ22, CB.TEN, 1000.0); }));
    t.push_back(single(" CPVZ1.LT.0D0", [] { return lt(CB.CPVZ1, CB.ZERO); }));
    t.push_back(two_sided(" CPVZ2.LT.0D0 ", " CPVZ2.GT.10D0", [] { return outside(CB.CPVZ2, CB.ZERO, CB.TEN); }));
    t.push_back(single(" CPVZ12.LT.0D0", [] { return lt(CB.CPVZ12, CB.ZERO); }));
    t.push_back(two_sided(" CPVZ22.LT.10D0 ", " CPVZ22.GT.1D3", [] { return outside(CB.CPVZ22, CB.TEN, 1000.0); }));
    // K centre.
    t.push_back(two_sided(" BKZDON.LE.0D0 ", " BKZDON.GE.1D2",
                          [] { return le(CB.BKZDON, CB.ZERO) || ge(CB.BKZDON, 100.0); }));
    t.push_back(two_sided(" EDVKZ.LT.0D0 ", " EDVKZ.GT.EGMIN", [] { return outside(CB.EDVKZ, CB.ZERO, CB.EGMIN); }));
    t.push_back(single(" CNKZ1.LT.0D0", [] { return lt(CB.CNKZ1, CB.ZERO); }));
    t.push_back(two_sided(" CNKZ2.LT.0D0 ", " CNKZ2.GT.10D0", [] { return outside(CB.CNKZ2, CB.ZERO, CB.TEN); }));
    t.push_back(single(" CPKZ1.LT.0D0", [] { return lt(CB.CPKZ1, CB.ZERO); }));
}

}  // namespace sim::deck_checks
