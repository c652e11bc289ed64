// Checks of the Auger coefficients (deck key AU) and of the impact-ionisation
// parameters (AV), made whatever LOGAUG and AVA hold.
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

// Each of these twelve lambdas returns true when its value is out of range. run_deck_checks goes
// through the whole table before it calls PRGEND(3), so every bad Auger term is reported with its
// text, not just the first one.
void add_auger_checks(std::vector<Check>& t) {
    t.push_back(single(" AN0.LT.0D0", [] { return lt(CB.AN0, CB.ZERO); }));
    t.push_back(single(" AN0.GT.1D-29", [] { return gt(CB.AN0, 1e-29); }));
    t.push_back(single(" ANTK1.LT.0D0", [] { return lt(CB.ANTK1, CB.ZERO); }));
    t.push_back(single(" ANTK1.GT.1D-32", [] { return gt(CB.ANTK1, 1e-32); }));
    // The second-order terms ANTK2 and APTK2 may be negative: they must lie in -1e-35..1e-35,
    // while AN0, ANTK1, AP0 and APTK1 may not go below zero.
    t.push_back(single(" ANTK2.LT.-1D-35", [] { return lt(CB.ANTK2, -1e-35); }));
    t.push_back(single(" ANTK2.GT.1D-35", [] { return gt(CB.ANTK2, 1e-35); }));
    t.push_back(single(" AP0.LT.0D0", [] { return lt(CB.AP0, CB.ZERO); }));
    t.push_back(single(" AP0.GT.1D-29", [] { return gt(CB.AP0, 1e-29); }));
    t.push_back(single(" APTK1.LT.0D0", [] { return lt(CB.APTK1, CB.ZERO); }));
    t.push_back(single(" APTK1.GT.1D-32", [] { return gt(CB.APTK1, 1e-32); }));
    t.push_back(single(" APTK2.LT.-1D-35", [] { return lt(CB.APTK2, -1e-35); }));
    t.push_back(single(" APTK2.GT.1D-35", [] { return gt(CB.APTK2, 1e-35); }));
}

// For electrons and holes alike, ALNMA and ALPMA must lie in 1e5..1e7. ALNEX and ALPEX must lie in
// -1e7..-1e5, so a zero or positive exponent fails. ALNTK and ALPTK must lie in -1e5..1e5.
void add_avalanche_checks(std::vector<Check>& t) {
    t.push_back(single(" ALNMA.LT.1D5", [] { return lt(CB.ALNMA, 1e5); }));
    t.push_back(single(" ALNMA.GT.1D7", [] { return gt(CB.ALNMA, 1e7); }));
    t.push_back(single(" ALNEX.LT.-1D7", [] { return lt(CB.ALNEX, -1e7); }));
    t.push_back(single(" ALNEX.GT.-1D5", [] { return gt(CB.ALNEX, -1e5); }));
    t.push_back(single(" ALNTK.LT.-1D5", [] { return lt(CB.ALNTK, -1e5); }));
    t.push_back(single(" ALNTK.GT.1D5", [] { return gt(CB.ALNTK, 1e5); }));
    // These checks are added to the table right after the Auger checks, so their failure reports
    // follow them on IUERR.
    t.push_back(single(" ALPMA.LT.1D5", [] { return lt(CB.ALPMA, 1e5); }));
    t.push_back(single(" ALPMA.GT.1D7", [] { return gt(CB.ALPMA, 1e7); }));
    t.push_back(single(" ALPEX.LT.-1D7", [] { return lt(CB.ALPEX, -1e7); }));
    t.push_back(single(" ALPEX.GT.-1D5", [] { return gt(CB.ALPEX, -1e5); }));
    t.push_back(single(" ALPTK.LT.-1D5", [] { return lt(CB.ALPTK, -1e5); }));
    t.push_back(single(" ALPTK.GT.1D5", [] { return gt(CB.ALPTK, 1e5); }));
}

}  // namespace sim::deck_checks
