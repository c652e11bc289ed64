// Checks of the exponential law that the deck can add to the resistance of
// the switching transistor (deck key TREXP): the four resistances first,
// then the three time constants.
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

void add_resistance_law_checks(std::vector<Check>& t) {
    t.push_back(single(" TEXPRF.LT.0D0", [] { return lt(CB.TEXPRF, CB.ZERO); }));
    t.push_back(single(" TEXPRF.GE.1D2", [] { return ge(CB.TEXPRF, 100.0); }));
    t.push_back(single(" TEXPR0.LT.0D0", [] { return lt(CB.TEXPR0, CB.ZERO); }));
    t.push_back(single(" TEXPR0.GE.1D10", [] { return ge(CB.TEXPR0, 1e10); }));
    t.push_back(single(" TEXPR1.LT.0D0", [] { return lt(CB.TEXPR1, CB.ZERO); }));
    t.push_back(single(" TEXPR1.GE.1D10", [] { return ge(CB.TEXPR1, 1e10); }));
    t.push_back(single(" TEXPR2.LT.0D0", [] { return lt(CB.TEXPR2, CB.ZERO); }));
    t.push_back(single(" TEXPR2.GE.1D10", [] { return ge(CB.TEXPR2, 1e10); }));
    t.push_back(single(" TEXPT0.LT.1D-12", [] { return lt(CB.TEXPT0, 1e-12); }));
    t.push_back(single(" TEXPT0.GE.1D0", [] { return ge(CB.TEXPT0, CB.ONE); }));
    t.push_back(single(" TEXPT1.LT.1D-12", [] { return lt(CB.TEXPT1, 1e-12); }));
    t.push_back(single(" TEXPT1.GE.1D0", [] { return ge(CB.TEXPT1, CB.ONE); }));
    t.push_back(single(" TEXPT2.LT.1D-12", [] { return lt(CB.TEXPT2, 1e-12); }));
    t.push_back(single(" TEXPT2.GE.1D0", [] { return ge(CB.TEXPT2, CB.ONE); }));
}

}  // namespace sim::deck_checks
