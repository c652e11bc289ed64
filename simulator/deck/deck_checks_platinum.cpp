// Checks of the platinum donor level (deck key PTD) and acceptor level (PTA),
// made whatever the platinum concentration.
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

void add_platinum_checks(std::vector<Check>& t) {
    // Donor level.
    t.push_back(two_sided(" BPTDON.LE.0D0 ", " BPTDON.GE.1D2",
                          [] { return le(CB.BPTDON, CB.ZERO) || ge(CB.BPTDON, 100.0); }));
    // Both bounds in one text of its own.
    t.push_back(single(" EDVPT.LT.0D0.OR.EDVPT.GT.EGMIN", [] { return outside(CB.EDVPT, CB.ZERO, CB.EGMIN); }));
    t.push_back(single(" CNPTDMA.LT.0D0", [] { return lt(CB.CNPTDMA, CB.ZERO); }));
    t.push_back(two_sided(" CNPTDEX.LT.-1D1 ", " CNPTDEX.GT.1D1", [] { return outside(CB.CNPTDEX, -CB.TEN, CB.TEN); }));
    t.push_back(single(" CPPTDMA.LT.0D0", [] { return lt(CB.CPPTDMA, CB.ZERO); }));
    t.push_back(two_sided(" CPPTDEX.LT.-1D1 ", " CPPTDEX.GT.1D1", [] { return outside(CB.CPPTDEX, -CB.TEN, CB.TEN); }));
    // Acceptor level.
    t.push_back(two_sided(" BPTAKZ.LE.0D0 ", " BPTAKZ.GE.1D2",
                          [] { return le(CB.BPTAKZ, CB.ZERO) || ge(CB.BPTAKZ, 100.0); }));
    t.push_back(two_sided(" ECAPT.LT.0D0 ", " ECAPT.GT.EGMIN", [] { return outside(CB.ECAPT, CB.ZERO, CB.EGMIN); }));
    t.push_back(single(" CNPTAMA.LT.0D0", [] { return lt(CB.CNPTAMA, CB.ZERO); }));
    t.push_back(two_sided(" CNPTAEX.LT.-1D1 ", " CNPTAEX.GT.1D1", [] { return outside(CB.CNPTAEX, -CB.TEN, CB.TEN); }));
    t.push_back(single(" CPPTAMA.LT.0D0", [] { return lt(CB.CPPTAMA, CB.ZERO); }));
    t.push_back(two_sided(" CPPTAEX.LT.-1D1 ", " CPPTAEX.GT.1D1", [] { return outside(CB.CPPTAEX, -CB.TEN, CB.TEN); }));
}

}  // namespace sim::deck_checks
