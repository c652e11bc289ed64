// Checks of the mobility parameters: the high-field saturation (deck key MUE),
// the low-field model 0 of electrons and holes (MUN, MUP) and model 1 (MUT).
// All are checked whatever LOGMUE and MUTYP select.
#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

// HEN1 and HEP1 must lie above 0 and at most 10. HEN2 and HEP2 must lie in 0..10. The fourth terms
// must lie in -10..0, so a positive value fails.
void add_high_field_mobility_checks(std::vector<Check>& t) {
    // Electrons.
    t.push_back(single(" HEN1.LE.0D0", [] { return le(CB.HEN1, CB.ZERO); }));
    t.push_back(single(" HEN1.GT.10D0", [] { return gt(CB.HEN1, CB.TEN); }));
    t.push_back(single(" HEN2.LT.0D0", [] { return lt(CB.HEN2, CB.ZERO); }));
    t.push_back(single(" HEN2.GT.10D0", [] { return gt(CB.HEN2, CB.TEN); }));
    t.push_back(single(" HEN3.LT.0D0", [] { return lt(CB.HEN3, CB.ZERO); }));
    // The upper bound R1D30 is taken from CB when the check runs, just as the zero, ten and one
    // bounds are.
    t.push_back(single(" HEN3.GT.1D30", [] { return gt(CB.HEN3, CB.R1D30); }));
    t.push_back(single(" HEN4.LT.-10D0", [] { return lt(CB.HEN4, -CB.TEN); }));
    t.push_back(single(" HEN4.GT.0D0", [] { return gt(CB.HEN4, CB.ZERO); }));
    // Holes: the same, except that a zero saturation velocity fails.
    t.push_back(single(" HEP1.LE.0D0", [] { return le(CB.HEP1, CB.ZERO); }));
    t.push_back(single(" HEP1.GT.10D0", [] { return gt(CB.HEP1, CB.TEN); }));
    t.push_back(single(" HEP2.LT.0D0", [] { return lt(CB.HEP2, CB.ZERO); }));
    t.push_back(single(" HEP2.GT.10D0", [] { return gt(CB.HEP2, CB.TEN); }));
    // HEP3 fails at zero, whereas HEN3 fails only below zero.
    t.push_back(single(" HEP3.LE.0D0", [] { return le(CB.HEP3, CB.ZERO); }));
    t.push_back(single(" HEP3.GT.1D30", [] { return gt(CB.HEP3, CB.R1D30); }));
    t.push_back(single(" HEP4.LT.-10D0", [] { return lt(CB.HEP4, -CB.TEN); }));
    t.push_back(single(" HEP4.GT.0D0", [] { return gt(CB.HEP4, CB.ZERO); }));
}

// These checks follow the high-field checks in the table, so their failures come after those on
// IUERR.
void add_low_field_mobility_checks(std::vector<Check>& t) {
    // This is the 1e4 upper bound of terms 1 and 2 for both carriers. The other bounds here come
    // from CB constants or plain literals.
    constexpr double R1D4 = 10000.0;
    // Model 0, electrons.
    t.push_back(single(" HMUN1.LE.0D0", [] { return le(CB.HMUN1, CB.ZERO); }));
    t.push_back(single(" HMUN1.GT.1D4", [] { return gt(CB.HMUN1, R1D4); }));
    t.push_back(single(" HMUN2.LT.0D0", [] { return lt(CB.HMUN2, CB.ZERO); }));
    t.push_back(single(" HMUN2.GT.1D4", [] { return gt(CB.HMUN2, R1D4); }));
    t.push_back(single(" HMUN3.LT.-10D0", [] { return lt(CB.HMUN3, -CB.TEN); }));
    t.push_back(single(" HMUN3.GT.0D0", [] { return gt(CB.HMUN3, CB.ZERO); }));
    t.push_back(single(" HMUN4.LT.-10D0", [] { return lt(CB.HMUN4, -CB.TEN); }));
    t.push_back(single(" HMUN4.GT.0D0", [] { return gt(CB.HMUN4, CB.ZERO); }));
    t.push_back(single(" HMUN5.LT.0D0", [] { return lt(CB.HMUN5, CB.ZERO); }));
    t.push_back(single(" HMUN5.GT.10D0", [] { return gt(CB.HMUN5, CB.TEN); }));
    t.push_back(single(" HMUN6.LT.-10D0", [] { return lt(CB.HMUN6, -CB.TEN); }));
    t.push_back(single(" HMUN6.GT.10D0", [] { return gt(CB.HMUN6, CB.TEN); }));
    t.push_back(single(" HMUN7.LT.-10D0", [] { return lt(CB.HMUN7, -CB.TEN); }));
    t.push_back(single(" HMUN7.GT.0D0", [] { return gt(CB.HMUN7, CB.ZERO); }));
    // Of the nine electron terms, only terms 1 and 8 fail at exactly zero; every other term
    // accepts a zero value.
    t.push_back(single(" HMUN8.LE.0D0", [] { return le(CB.HMUN8, CB.ZERO); }));
    t.push_back(single(" HMUN8.GT.1D30", [] { return gt(CB.HMUN8, CB.R1D30); }));
    t.push_back(single(" HMUN9.LT.0D0", [] { return lt(CB.HMUN9, CB.ZERO); }));
    t.push_back(single(" HMUN9.GT.1D0", [] { return gt(CB.HMUN9, CB.ONE); }));
    // Model 0, holes: the same bounds.
    t.push_back(single(" HMUP1.LE.0D0", [] { return le(CB.HMUP1, CB.ZERO); }));
    // As with electrons, a zero passes for every hole term except HMUP1 and HMUP8, whose checks
    // use le.
    t.push_back(single(" HMUP1.GT.1D4", [] { return gt(CB.HMUP1, R1D4); }));
    t.push_back(single(" HMUP2.LT.0D0", [] { return lt(CB.HMUP2, CB.ZERO); }));
    t.push_back(single(" HMUP2.GT.1D4", [] { return gt(CB.HMUP2, R1D4); }));
    t.push_back(single(" HMUP3.LT.-10D0", [] { return lt(CB.HMUP3, -CB.TEN); }));
    t.push_back(single(" HMUP3.GT.0D0", [] { return gt(CB.HMUP3, CB.ZERO); }));
    t.push_back(single(" HMUP4.LT.-10D0", [] { return lt(CB.HMUP4, -CB.TEN); }));
    t.push_back(single(" HMUP4.GT.0D0", [] { return gt(CB.HMUP4, CB.ZERO); }));
    t.push_back(single(" HMUP5.LT.0D0", [] { return lt(CB.HMUP5, CB.ZERO); }));
    t.push_back(single(" HMUP5.GT.10D0", [] { return gt(CB.HMUP5, CB.TEN); }));
    t.push_back(single(" HMUP6.LT.-10D0", [] { return lt(CB.HMUP6, -CB.TEN); }));
    // HMUP6 is the one hole term whose range runs on both sides of zero, from -10 to 10.
    t.push_back(single(" HMUP6.GT.10D0", [] { return gt(CB.HMUP6, CB.TEN); }));
    t.push_back(single(" HMUP7.LT.-10D0", [] { return lt(CB.HMUP7, -CB.TEN); }));
    t.push_back(single(" HMUP7.GT.0D0", [] { return gt(CB.HMUP7, CB.ZERO); }));
    t.push_back(single(" HMUP8.LE.0D0", [] { return le(CB.HMUP8, CB.ZERO); }));
    t.push_back(single(" HMUP8.GT.1D30", [] { return gt(CB.HMUP8, CB.R1D30); }));
    t.push_back(single(" HMUP9.LT.0D0", [] { return lt(CB.HMUP9, CB.ZERO); }));
    t.push_back(single(" HMUP9.GT.1D0", [] { return gt(CB.HMUP9, CB.ONE); }));
    // Model 1.
    t.push_back(single(" HSL1.LT.1D15", [] { return lt(CB.HSL1, 1e15); }));
    t.push_back(single(" HSL1.GT.1D22", [] { return gt(CB.HSL1, 1e22); }));
    t.push_back(single(" HSL2.LT.1D5", [] { return lt(CB.HSL2, 1e5); }));
    t.push_back(single(" HSL2.GT.1D10", [] { return gt(CB.HSL2, 1e10); }));
    t.push_back(single(" HSL3.LT.0D0", [] { return lt(CB.HSL3, CB.ZERO); }));
    t.push_back(single(" HSL3.GT.10D0", [] { return gt(CB.HSL3, CB.TEN); }));
    t.push_back(single(" HSL4.LT.0D0", [] { return lt(CB.HSL4, CB.ZERO); }));
    t.push_back(single(" HSL4.GT.10D0", [] { return gt(CB.HSL4, CB.TEN); }));
    // HSL5 is the only term here whose bounds are plus and minus 3, so a value of -3 or 3 itself
    // passes.
    t.push_back(single(" HSL5.LT.-3D0", [] { return lt(CB.HSL5, -3.0); }));
    t.push_back(single(" HSL5.GT.3D0", [] { return gt(CB.HSL5, 3.0); }));
}

}  // namespace sim::deck_checks
