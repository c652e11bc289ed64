/*
 * Builds a table of deck validation checks, one Row per check text, together with setters that
 * make the shared CB record fail that check or pass it. Small helpers turn a member pointer and a
 * bound into setters that write the bound itself or the adjacent double, so that each row pins
 * down whether the comparison is strict. The group functions append rows in a fixed order, and
 * check_rows builds the whole table once and returns it. Where a row has a fourth field, it lists
 * every check text its failing states trip together.
 */
#include "tests/simulator/checks/check_rows.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "simulator/ground/cb.h"
#include "tests/simulator/checks/deck_check_fixture.h"

namespace checks_test {

namespace {

using sim::CB;
using R = sim::CBRecord;
using D = double R::*;
using I = std::int32_t R::*;

// Only a direction for nextafter.
constexpr double INF = std::numeric_limits<double>::infinity();
// Energy bounds are the gap limit EGMIN_1000K from the fixture header.
constexpr double EG = EGMIN_1000K;
// below and above give the neighbouring doubles, so each row tests the bound and one ulp past it.
double below(double b) { return std::nextafter(b, -INF); }
double above(double b) { return std::nextafter(b, INF); }

// Each setter captures a member pointer and a value and writes the value into CB when run; the
// overloads cover double and 32-bit integer fields.
Setter set(D m, double v) { return [m, v] { CB.*m = v; }; }
Setter set(I m, std::int32_t v) { return [m, v] { CB.*m = v; }; }
// Runs a and then b, so when both write the same field the value from b wins.
Setter both(Setter a, Setter b) { return [a, b] { a(); b(); }; }

// One bound: "value < bound" fails (the bound passes) ...
Row lt_row(std::string line, D m, double b) { return {std::move(line), {set(m, below(b))}, {set(m, b)}}; }
// ... "value <= bound" fails (the bound fails) ...
Row le_row(std::string line, D m, double b) { return {std::move(line), {set(m, b)}, {set(m, above(b))}}; }
// ... "value > bound" fails ...
Row gt_row(std::string line, D m, double b) { return {std::move(line), {set(m, above(b))}, {set(m, b)}}; }
// ... "value >= bound" fails.
Row ge_row(std::string line, D m, double b) { return {std::move(line), {set(m, b)}, {set(m, below(b))}}; }
// Two bounds in one check: the closed range [lo, hi] passes ...
Row closed_row(std::string line, D m, double lo, double hi) {
    // One ulp below lo and one ulp above hi must fail; both ends themselves must pass.
    return {std::move(line), {set(m, below(lo)), set(m, above(hi))}, {set(m, lo), set(m, hi)}};
}
// ... the open range (lo, hi) passes.
Row open_row(std::string line, D m, double lo, double hi) {
    // Both ends must fail; the first doubles inside the range must pass.
    return {std::move(line), {set(m, lo), set(m, hi)}, {set(m, above(lo)), set(m, below(hi))}};
}
// Integer checks have no neighbouring double; the caller gives one failing value and one passing
// value.
Row int_row(std::string line, I m, std::int32_t fail, std::int32_t pass) {
    return {std::move(line), {set(m, fail)}, {set(m, pass)}};
}
// Every state of the row starts from `pre`.
Row with(Setter pre, Row r) {
    // pre runs before each state's own setter, so when both write the same field the row's own
    // value wins.
    for (Setter& s : r.fails) s = both(pre, s);
    for (Setter& s : r.passes) s = both(pre, s);
    return r;
}

// Dopant levels: the two B values lie in (0, 100), the energies in [0, EG], the capture magnitudes
// above 0 and the exponents in [-10, 10].
void dopants(std::vector<Row>& t) {
    t.push_back(le_row(" BDONAT.LE.0D0", &R::BDONAT, 0.0));
    t.push_back(ge_row(" BDONAT.GE.1D2", &R::BDONAT, 100.0));
    t.push_back(lt_row(" ECDDO.LT.0D0", &R::ECDDO, 0.0));
    t.push_back(gt_row(" ECDDO.GT.EGMIN", &R::ECDDO, EG));
    t.push_back(le_row(" RPDOMA.LE.0D0", &R::RPDOMA, 0.0));
    t.push_back(le_row(" RNDOMA.LE.0D0", &R::RNDOMA, 0.0));
    t.push_back(lt_row(" RPDOEX.LT.-10D0", &R::RPDOEX, -10.0));
    t.push_back(gt_row(" RPDOEX.GT.10D0", &R::RPDOEX, 10.0));
    t.push_back(lt_row(" RNDOEX.LT.-10D0", &R::RNDOEX, -10.0));
    t.push_back(gt_row(" RNDOEX.GT.10D0", &R::RNDOEX, 10.0));
    t.push_back(le_row(" BAKZEP.LE.0D0", &R::BAKZEP, 0.0));
    t.push_back(ge_row(" BAKZEP.GE.1D2", &R::BAKZEP, 100.0));
    t.push_back(lt_row(" EAVAK.LT.0D0", &R::EAVAK, 0.0));
    t.push_back(gt_row(" EAVAK.GT.EGMIN", &R::EAVAK, EG));
    t.push_back(le_row(" RPAKMA.LE.0D0", &R::RPAKMA, 0.0));
    t.push_back(le_row(" RNAKMA.LE.0D0", &R::RNAKMA, 0.0));
    t.push_back(lt_row(" RPAKEX.LT.-10D0", &R::RPAKEX, -10.0));
    t.push_back(gt_row(" RPAKEX.GT.10D0", &R::RPAKEX, 10.0));
    t.push_back(lt_row(" RNAKEX.LT.-10D0", &R::RNAKEX, -10.0));
    t.push_back(gt_row(" RNAKEX.GT.10D0", &R::RNAKEX, 10.0));
}

// The RZ centre checks mirror the dopant checks, with the capture magnitudes handled specially
// because they are also checked in pairs.
void recombination_centre(std::vector<Row>& t) {
    t.push_back(le_row(" BRZDON.LE.0D0", &R::BRZDON, 0.0));
    t.push_back(ge_row(" BRZDON.GE.1D2", &R::BRZDON, 100.0));
    t.push_back(lt_row(" EDVRZ.LT.0D0", &R::EDVRZ, 0.0));
    t.push_back(gt_row(" EDVRZ.GT.EGMIN", &R::EDVRZ, EG));
    // A capture coefficient just below 0 counts as zero: its twin is zero too,
    // so that the pair rule stays silent.
    t.push_back(with(set(&R::BNRZMA, 0.0), lt_row(" BPRZMA.LT.0D0", &R::BPRZMA, 0.0)));
    // The same guard in the other direction: BPRZMA is zeroed so the pair rule cannot fire
    // alongside BNRZMA's own check.
    t.push_back(with(set(&R::BPRZMA, 0.0), lt_row(" BNRZMA.LT.0D0", &R::BNRZMA, 0.0)));
    t.push_back(lt_row(" BPRZEX.LT.-10D0", &R::BPRZEX, -10.0));
    t.push_back(gt_row(" BPRZEX.GT.10D0", &R::BPRZEX, 10.0));
    t.push_back(lt_row(" BNRZEX.LT.-10D0", &R::BNRZEX, -10.0));
    t.push_back(gt_row(" BNRZEX.GT.10D0", &R::BNRZEX, 10.0));
    t.push_back(le_row(" BRZAKZ.LE.0D0", &R::BRZAKZ, 0.0));
    t.push_back(ge_row(" BRZAKZ.GE.1D2", &R::BRZAKZ, 100.0));
    t.push_back(lt_row(" ECARZ.LT.0D0", &R::ECARZ, 0.0));
    t.push_back(gt_row(" ECARZ.GT.EGMIN", &R::ECARZ, EG));
    t.push_back(with(set(&R::ANRZMA, 0.0), lt_row(" APRZMA.LT.0D0", &R::APRZMA, 0.0)));
    t.push_back(with(set(&R::APRZMA, 0.0), lt_row(" ANRZMA.LT.0D0", &R::ANRZMA, 0.0)));
    t.push_back(lt_row(" APRZEX.LT.-10D0", &R::APRZEX, -10.0));
    t.push_back(gt_row(" APRZEX.GT.10D0", &R::APRZEX, 10.0));
    t.push_back(lt_row(" ANRZEX.LT.-10D0", &R::ANRZEX, -10.0));
    t.push_back(gt_row(" ANRZEX.GT.10D0", &R::ANRZEX, 10.0));
    // Pairs: a magnitude up to 1e-300 counts as zero, the next double does not.
    const double z = 1e-300;
    // The first pair fails while BPRZMA is 1e-300 or 0; it passes for the next double above
    // 1e-300, or when both magnitudes are 1e-300 and so both count as zero.
    t.push_back({" BPRZMA.EQ.0D0 and BNRZMA.NE.0D0", {set(&R::BPRZMA, z), set(&R::BPRZMA, 0.0)},
                 {set(&R::BPRZMA, above(z)), both(set(&R::BPRZMA, z), set(&R::BNRZMA, z))}});
    // The reverse pair: BNRZMA at 1e-300 or 0 fails, the next double above passes.
    t.push_back({" BPRZMA.NE.0D0 and BNRZMA.EQ.0D0", {set(&R::BNRZMA, z), set(&R::BNRZMA, 0.0)},
                 {set(&R::BNRZMA, above(z))}});
    // For the A pair, setting both magnitudes to exactly 0 is the second passing state.
    t.push_back({" APRZMA.EQ.0D0 and ANRZMA.NE.0D0", {set(&R::APRZMA, z), set(&R::APRZMA, 0.0)},
                 {set(&R::APRZMA, above(z)), both(set(&R::APRZMA, 0.0), set(&R::ANRZMA, 0.0))}});
    t.push_back({" APRZMA.NE.0D0 and ANRZMA.EQ.0D0", {set(&R::ANRZMA, z), set(&R::ANRZMA, 0.0)},
                 {set(&R::ANRZMA, above(z))}});
}

// The irradiation factors lie in [0, 10], EHEMODE is 1 or 2, and each energy lies in [0, EG].
void irradiation(std::vector<Row>& t) {
    t.push_back(closed_row(" AXK_HE.LT.0D0 or AXK_HE.GT.10D0", &R::AXK_HE, 0.0, 10.0));
    t.push_back(closed_row(" AXK_EE.LT.0D0 or AXK_EE.GT.10D0", &R::AXK_EE, 0.0, 10.0));
    t.push_back(closed_row(" VXK_HE.LT.0D0 or VXK_HE.GT.10D0", &R::VXK_HE, 0.0, 10.0));
    t.push_back(closed_row(" VXK_EE.LT.0D0 or VXK_EE.GT.10D0", &R::VXK_EE, 0.0, 10.0));
    t.push_back({" EHEMODE.LT.1 or EHEMODE.GT.2", {set(&R::EHEMODE, 0), set(&R::EHEMODE, 3)},
                 {set(&R::EHEMODE, 1), set(&R::EHEMODE, 2)}});
    t.push_back(open_row(" BAZAKZ.LE.0D0.OR.BAZAKZ.GE.1D2", &R::BAZAKZ, 0.0, 100.0));
    t.push_back(closed_row(" ECAAZ.LT.0D0 or ECAAZ.GT.EGMIN", &R::ECAAZ, 0.0, EG));
    t.push_back(lt_row(" CNAZ1.LT.0D0", &R::CNAZ1, 0.0));
    t.push_back(closed_row(" CNAZ2.LT.10D0 or CNAZ2.GT.1D3", &R::CNAZ2, 10.0, 1000.0));
    t.push_back(lt_row(" CNAZ12.LT.0D0", &R::CNAZ12, 0.0));
    t.push_back(closed_row(" CNAZ22.LT.10D0 or CNAZ22.GT.1D3", &R::CNAZ22, 10.0, 1000.0));
    t.push_back(lt_row(" CPAZ1.LT.0D0", &R::CPAZ1, 0.0));
    // CPAZ2 is the only second coefficient of this family bounded to the negative range [-10, 0].
    t.push_back(closed_row(" CPAZ2.LT.-10D0 or CPAZ2.GT.0D0", &R::CPAZ2, -10.0, 0.0));
}

// The VV and K centres follow the same pattern; CNVZ2 is bounded to [-10, 0], while CPVZ2 and
// CNKZ2 are bounded to [0, 10].
void vv_k_centres(std::vector<Row>& t) {
    t.push_back(open_row(" BVZAKZ.LE.0D0 or BVZAKZ.GE.1D2", &R::BVZAKZ, 0.0, 100.0));
    t.push_back(closed_row(" ECAVZ.LT.0D0 or ECAVZ.GT.EGMIN", &R::ECAVZ, 0.0, EG));
    t.push_back(closed_row(" ECAVZ2.LT.0D0 or ECAVZ2.GT.EGMIN", &R::ECAVZ2, 0.0, EG));
    t.push_back(lt_row(" CNVZ1.LT.0D0", &R::CNVZ1, 0.0));
    t.push_back(closed_row(" CNVZ2.LT.-10D0 or CNVZ2.GT.ZERO", &R::CNVZ2, -10.0, 0.0));
    t.push_back(lt_row(" CNVZ12.LT.0D0", &R::CNVZ12, 0.0));
    t.push_back(closed_row(" CNVZ22.LT.10D0 or CNVZ22.GT.1D3", &R::CNVZ22, 10.0, 1000.0));
    t.push_back(lt_row(" CPVZ1.LT.0D0", &R::CPVZ1, 0.0));
    t.push_back(closed_row(" CPVZ2.LT.0D0 or CPVZ2.GT.10D0", &R::CPVZ2, 0.0, 10.0));
    t.push_back(lt_row(" CPVZ12.LT.0D0", &R::CPVZ12, 0.0));
    t.push_back(closed_row(" CPVZ22.LT.10D0 or CPVZ22.GT.1D3", &R::CPVZ22, 10.0, 1000.0));
    t.push_back(open_row(" BKZDON.LE.0D0 or BKZDON.GE.1D2", &R::BKZDON, 0.0, 100.0));
    t.push_back(closed_row(" EDVKZ.LT.0D0 or EDVKZ.GT.EGMIN", &R::EDVKZ, 0.0, EG));
    t.push_back(lt_row(" CNKZ1.LT.0D0", &R::CNKZ1, 0.0));
    t.push_back(closed_row(" CNKZ2.LT.0D0 or CNKZ2.GT.10D0", &R::CNKZ2, 0.0, 10.0));
    t.push_back(lt_row(" CPKZ1.LT.0D0", &R::CPKZ1, 0.0));
}

// Platinum donor and acceptor levels: an open (0, 100) range, energies in [0, EG], magnitudes at
// least 0 and exponents in [-10, 10].
void platinum(std::vector<Row>& t) {
    t.push_back(open_row(" BPTDON.LE.0D0 or BPTDON.GE.1D2", &R::BPTDON, 0.0, 100.0));
    t.push_back(closed_row(" EDVPT.LT.0D0.OR.EDVPT.GT.EGMIN", &R::EDVPT, 0.0, EG));
    t.push_back(lt_row(" CNPTDMA.LT.0D0", &R::CNPTDMA, 0.0));
    t.push_back(closed_row(" CNPTDEX.LT.-1D1 or CNPTDEX.GT.1D1", &R::CNPTDEX, -10.0, 10.0));
    t.push_back(lt_row(" CPPTDMA.LT.0D0", &R::CPPTDMA, 0.0));
    t.push_back(closed_row(" CPPTDEX.LT.-1D1 or CPPTDEX.GT.1D1", &R::CPPTDEX, -10.0, 10.0));
    t.push_back(open_row(" BPTAKZ.LE.0D0 or BPTAKZ.GE.1D2", &R::BPTAKZ, 0.0, 100.0));
    t.push_back(closed_row(" ECAPT.LT.0D0 or ECAPT.GT.EGMIN", &R::ECAPT, 0.0, EG));
    t.push_back(lt_row(" CNPTAMA.LT.0D0", &R::CNPTAMA, 0.0));
    t.push_back(closed_row(" CNPTAEX.LT.-1D1 or CNPTAEX.GT.1D1", &R::CNPTAEX, -10.0, 10.0));
    t.push_back(lt_row(" CPPTAMA.LT.0D0", &R::CPPTAMA, 0.0));
    t.push_back(closed_row(" CPPTAEX.LT.-1D1 or CPPTAEX.GT.1D1", &R::CPPTAEX, -10.0, 10.0));
}

// Mobility bounds: every parameter of the high-field model, low-field model 0 and model 1 gets one
// lower and one upper row, with the strictness set by the check text.
void mobility(std::vector<Row>& t) {
    // High field.
    t.push_back(le_row(" HEN1.LE.0D0", &R::HEN1, 0.0));
    t.push_back(gt_row(" HEN1.GT.10D0", &R::HEN1, 10.0));
    t.push_back(lt_row(" HEN2.LT.0D0", &R::HEN2, 0.0));
    t.push_back(gt_row(" HEN2.GT.10D0", &R::HEN2, 10.0));
    t.push_back(lt_row(" HEN3.LT.0D0", &R::HEN3, 0.0));
    t.push_back(gt_row(" HEN3.GT.1D30", &R::HEN3, 1e30));
    t.push_back(lt_row(" HEN4.LT.-10D0", &R::HEN4, -10.0));
    t.push_back(gt_row(" HEN4.GT.0D0", &R::HEN4, 0.0));
    t.push_back(le_row(" HEP1.LE.0D0", &R::HEP1, 0.0));
    t.push_back(gt_row(" HEP1.GT.10D0", &R::HEP1, 10.0));
    t.push_back(lt_row(" HEP2.LT.0D0", &R::HEP2, 0.0));
    t.push_back(gt_row(" HEP2.GT.10D0", &R::HEP2, 10.0));
    t.push_back(le_row(" HEP3.LE.0D0", &R::HEP3, 0.0));
    t.push_back(gt_row(" HEP3.GT.1D30", &R::HEP3, 1e30));
    t.push_back(lt_row(" HEP4.LT.-10D0", &R::HEP4, -10.0));
    t.push_back(gt_row(" HEP4.GT.0D0", &R::HEP4, 0.0));
    // Low field, model 0.
    t.push_back(le_row(" HMUN1.LE.0D0", &R::HMUN1, 0.0));
    t.push_back(gt_row(" HMUN1.GT.1D4", &R::HMUN1, 1e4));
    t.push_back(lt_row(" HMUN2.LT.0D0", &R::HMUN2, 0.0));
    t.push_back(gt_row(" HMUN2.GT.1D4", &R::HMUN2, 1e4));
    t.push_back(lt_row(" HMUN3.LT.-10D0", &R::HMUN3, -10.0));
    t.push_back(gt_row(" HMUN3.GT.0D0", &R::HMUN3, 0.0));
    t.push_back(lt_row(" HMUN4.LT.-10D0", &R::HMUN4, -10.0));
    t.push_back(gt_row(" HMUN4.GT.0D0", &R::HMUN4, 0.0));
    t.push_back(lt_row(" HMUN5.LT.0D0", &R::HMUN5, 0.0));
    t.push_back(gt_row(" HMUN5.GT.10D0", &R::HMUN5, 10.0));
    t.push_back(lt_row(" HMUN6.LT.-10D0", &R::HMUN6, -10.0));
    t.push_back(gt_row(" HMUN6.GT.10D0", &R::HMUN6, 10.0));
    t.push_back(lt_row(" HMUN7.LT.-10D0", &R::HMUN7, -10.0));
    t.push_back(gt_row(" HMUN7.GT.0D0", &R::HMUN7, 0.0));
    t.push_back(le_row(" HMUN8.LE.0D0", &R::HMUN8, 0.0));
    t.push_back(gt_row(" HMUN8.GT.1D30", &R::HMUN8, 1e30));
    t.push_back(lt_row(" HMUN9.LT.0D0", &R::HMUN9, 0.0));
    t.push_back(gt_row(" HMUN9.GT.1D0", &R::HMUN9, 1.0));
    t.push_back(le_row(" HMUP1.LE.0D0", &R::HMUP1, 0.0));
    t.push_back(gt_row(" HMUP1.GT.1D4", &R::HMUP1, 1e4));
    t.push_back(lt_row(" HMUP2.LT.0D0", &R::HMUP2, 0.0));
    t.push_back(gt_row(" HMUP2.GT.1D4", &R::HMUP2, 1e4));
    t.push_back(lt_row(" HMUP3.LT.-10D0", &R::HMUP3, -10.0));
    t.push_back(gt_row(" HMUP3.GT.0D0", &R::HMUP3, 0.0));
    t.push_back(lt_row(" HMUP4.LT.-10D0", &R::HMUP4, -10.0));
    t.push_back(gt_row(" HMUP4.GT.0D0", &R::HMUP4, 0.0));
    t.push_back(lt_row(" HMUP5.LT.0D0", &R::HMUP5, 0.0));
    t.push_back(gt_row(" HMUP5.GT.10D0", &R::HMUP5, 10.0));
    t.push_back(lt_row(" HMUP6.LT.-10D0", &R::HMUP6, -10.0));
    t.push_back(gt_row(" HMUP6.GT.10D0", &R::HMUP6, 10.0));
    t.push_back(lt_row(" HMUP7.LT.-10D0", &R::HMUP7, -10.0));
    t.push_back(gt_row(" HMUP7.GT.0D0", &R::HMUP7, 0.0));
    t.push_back(le_row(" HMUP8.LE.0D0", &R::HMUP8, 0.0));
    t.push_back(gt_row(" HMUP8.GT.1D30", &R::HMUP8, 1e30));
    t.push_back(lt_row(" HMUP9.LT.0D0", &R::HMUP9, 0.0));
    t.push_back(gt_row(" HMUP9.GT.1D0", &R::HMUP9, 1.0));
    // Model 1.
    t.push_back(lt_row(" HSL1.LT.1D15", &R::HSL1, 1e15));
    t.push_back(gt_row(" HSL1.GT.1D22", &R::HSL1, 1e22));
    t.push_back(lt_row(" HSL2.LT.1D5", &R::HSL2, 1e5));
    t.push_back(gt_row(" HSL2.GT.1D10", &R::HSL2, 1e10));
    t.push_back(lt_row(" HSL3.LT.0D0", &R::HSL3, 0.0));
    t.push_back(gt_row(" HSL3.GT.10D0", &R::HSL3, 10.0));
    t.push_back(lt_row(" HSL4.LT.0D0", &R::HSL4, 0.0));
    t.push_back(gt_row(" HSL4.GT.10D0", &R::HSL4, 10.0));
    t.push_back(lt_row(" HSL5.LT.-3D0", &R::HSL5, -3.0));
    t.push_back(gt_row(" HSL5.GT.3D0", &R::HSL5, 3.0));
}

// Auger coefficients and avalanche parameters; ALNEX and ALPEX must lie between -1e7 and -1e5.
void auger_avalanche(std::vector<Row>& t) {
    t.push_back(lt_row(" AN0.LT.0D0", &R::AN0, 0.0));
    t.push_back(gt_row(" AN0.GT.1D-29", &R::AN0, 1e-29));
    t.push_back(lt_row(" ANTK1.LT.0D0", &R::ANTK1, 0.0));
    t.push_back(gt_row(" ANTK1.GT.1D-32", &R::ANTK1, 1e-32));
    t.push_back(lt_row(" ANTK2.LT.-1D-35", &R::ANTK2, -1e-35));
    t.push_back(gt_row(" ANTK2.GT.1D-35", &R::ANTK2, 1e-35));
    t.push_back(lt_row(" AP0.LT.0D0", &R::AP0, 0.0));
    t.push_back(gt_row(" AP0.GT.1D-29", &R::AP0, 1e-29));
    t.push_back(lt_row(" APTK1.LT.0D0", &R::APTK1, 0.0));
    t.push_back(gt_row(" APTK1.GT.1D-32", &R::APTK1, 1e-32));
    t.push_back(lt_row(" APTK2.LT.-1D-35", &R::APTK2, -1e-35));
    t.push_back(gt_row(" APTK2.GT.1D-35", &R::APTK2, 1e-35));
    t.push_back(lt_row(" ALNMA.LT.1D5", &R::ALNMA, 1e5));
    t.push_back(gt_row(" ALNMA.GT.1D7", &R::ALNMA, 1e7));
    t.push_back(lt_row(" ALNEX.LT.-1D7", &R::ALNEX, -1e7));
    t.push_back(gt_row(" ALNEX.GT.-1D5", &R::ALNEX, -1e5));
    t.push_back(lt_row(" ALNTK.LT.-1D5", &R::ALNTK, -1e5));
    t.push_back(gt_row(" ALNTK.GT.1D5", &R::ALNTK, 1e5));
    t.push_back(lt_row(" ALPMA.LT.1D5", &R::ALPMA, 1e5));
    t.push_back(gt_row(" ALPMA.GT.1D7", &R::ALPMA, 1e7));
    t.push_back(lt_row(" ALPEX.LT.-1D7", &R::ALPEX, -1e7));
    t.push_back(gt_row(" ALPEX.GT.-1D5", &R::ALPEX, -1e5));
    t.push_back(lt_row(" ALPTK.LT.-1D5", &R::ALPTK, -1e5));
    t.push_back(gt_row(" ALPTK.GT.1D5", &R::ALPTK, 1e5));
}

// The seven checks of one profile; the texts in check order.
struct ProfileNames {
    // The profile's type field is an integer; the depth, maximum and minimum fields are doubles.
    I type;
    D depth, max, min;
    // is_signed selects the checks on magnitude and sign in place of the plain order checks.
    bool is_signed;
    // Exactly seven texts are expected, indexed 0 to 6 by profile().
    std::vector<std::string> texts;
};

void profile(std::vector<Row>& t, const ProfileNames& p) {
    // The structured binding copies the names so the setters below can capture them by value.
    const auto [type, depth, max, min, is_signed, s] = p;
    // Type 1 is used where a state must not be bound by the type-3 ratio rule.
    const Setter type1 = set(type, 1);
    // The type must lie in 1 to 5: 0 and 6 fail, 1 and 5 pass.
    t.push_back(int_row(s[0], type, 0, 1));
    t.push_back(int_row(s[1], type, 6, 5));
    // Positive and negative zero both fail as a depth; the smallest positive double passes.
    t.push_back({s[2], {set(depth, 0.0), set(depth, -0.0)}, {set(depth, above(0.0))}});
    if (!is_signed) {
        // Maximum below minimum; equal passes.
        t.push_back({s[3], {both(set(min, 7.7e13), set(max, below(7.7e13)))},
                     {both(set(min, 7.7e13), set(max, 7.7e13))}});
        // Maximum above 1e23 (the type-3 bound stays met).
        t.push_back({s[4], {both(set(min, 1e20), set(max, above(1e23)))}, {both(set(min, 1e20), set(max, 1e23))}});
        // A negative minimum (type 1: no type-3 bound).
        t.push_back({s[5], {both(type1, set(min, below(0.0)))}, {both(type1, set(min, 0.0))}});
        // Type 3: the minimum down to 1e-8 of the maximum; other types do not care.
        t.push_back({s[6], {both(set(max, 1e20), set(min, below(1e12)))},
                     {both(set(max, 1e20), set(min, 1e12)), both(type1, both(set(max, 1e20), set(min, 1e2)))}});
    } else {
        // Signs: negative zero counts as positive.
        t.push_back({s[3],
                     {both(type1, both(set(max, 1e17), set(min, below(0.0)))),
                      both(type1, both(set(max, -1e17), set(min, 0.0)))},
                     {both(type1, both(set(max, 1e17), set(min, -0.0))),
                      both(set(max, -1e17), set(min, -1e15))}});
        // Magnitude of the maximum, of either sign.
        t.push_back({s[4], {both(set(min, -1e20), set(max, -above(1e23))), both(set(min, 1e20), set(max, above(1e23)))},
                     {both(set(min, -1e20), set(max, -1e23))}});
        // Magnitude of the minimum against that of the maximum.
        t.push_back({s[5], {both(set(max, -1e17), set(min, -above(1e17)))}, {both(set(max, -1e17), set(min, -1e17))}});
        // With a maximum of magnitude 1e18, a minimum one ulp below 1e10 in magnitude breaks the
        // 1e-8 ratio; exactly 1e10 passes, and so does 1.0 under type 1.
        t.push_back({s[6], {both(set(max, -1e18), set(min, -below(1e10)))},
                     {both(set(max, -1e18), set(min, -1e10)), both(type1, both(set(max, 1e18), set(min, 1.0)))}});
    }
}

// Profiles 1 and 3 of each family use the unsigned checks and profiles 2 and 4 the signed ones.
void profiles(std::vector<Row>& t) {
    profile(t, {&R::PROFN1, &R::DN1, &R::NDMAX1, &R::NDMIN1, false,
                {" PROFN1.LT.1", " PROFN1.GT.5", " DN1.LE.0D0", " NDMAX1.LT.NDMIN1", " NDMAX1.GT.1D23", " NDMIN1.LT.0D0",
                 " NDMIN1.LT.1D-8*NDMAX1"}});
    profile(t, {&R::PROFN2, &R::DN2, &R::NDMAX2, &R::NDMIN2, true,
                {" PROFN2.LT.1", " PROFN2.GT.5", " DN2.LE.0D0", " DSIGN(NDMIN2).NE.DSIGN(NDMAX2)",
                 " DABS(NDMAX2).GT.1D23", " DABS(NDMIN2).GT.DABS(NDMAX2)", " DABS(NDMIN2).LT.1D-8*DABS(NDMAX2)"}});
    profile(t, {&R::PROFN3, &R::DN3, &R::NDMAX3, &R::NDMIN3, false,
                {" PROFN3.LT.1", " PROFN3.GT.5", " DN3.LE.0D0", " NDMAX3.LT.NDMIN3", " NDMAX3.GT.1D23", " NDMIN3.LT.0D0",
                 " NDMIN3.LT.1D-8*NDMAX3"}});
    profile(t, {&R::PROFN4, &R::DN4, &R::NDMAX4, &R::NDMIN4, true,
                {" PROFN4.LT.1", " PROFN4.GT.5", " DN4.LE.0D0", " DSIGN(NDMIN4).NE.DSIGN(NDMAX4)",
                 " DABS(NDMAX4).GT.1D23", " DABS(NDMIN4).GT.DABS(NDMAX4)", " DABS(NDMIN4).LT.1D-8*DABS(NDMAX4)"}});
    profile(t, {&R::PROFP1, &R::DP1, &R::NAMAX1, &R::NAMIN1, false,
                {" PROFP1.LT.1", " PROFP1.GT.5", " DP1.LE.0D0", " NAMAX1.LT.NAMIN1", " NAMAX1.GT.1D23", " NAMIN1.LT.0D0",
                 " NAMIN1.LT.1D-8*NAMAX1"}});
    profile(t, {&R::PROFP2, &R::DP2, &R::NAMAX2, &R::NAMIN2, true,
                {" PROFP2.LT.1", " PROFP2.GT.5", " DP2.LE.0D0", " DSIGN(NAMIN2).NE.DSIGN(NAMAX2)",
                 " DABS(NAMAX2).GT.1D23", " DABS(NAMIN2).GT.DABS(NAMAX2)", " DABS(NAMIN2).LT.1D-8*DABS(NAMAX2)"}});
    profile(t, {&R::PROFP3, &R::DP3, &R::NAMAX3, &R::NAMIN3, false,
                {" PROFP3.LT.1", " PROFP3.GT.5", " DP3.LE.0D0", " NAMAX3.LT.NAMIN3", " NAMAX3.GT.1D23", " NAMIN3.LT.0D0",
                 " NAMIN3.LT.1D-8*NAMAX3"}});
    profile(t, {&R::PROFP4, &R::DP4, &R::NAMAX4, &R::NAMIN4, true,
                {" PROFP4.LT.1", " PROFP4.GT.5", " DP4.LE.0D0", " DSIGN(NAMIN4).NE.DSIGN(NAMAX4)",
                 " DABS(NAMAX4).GT.1D23", " DABS(NAMIN4).GT.DABS(NAMAX4)", " DABS(NAMIN4).LT.1D-8*DABS(NAMAX4)"}});
}

// Resistance-law exponents are bounded by [0, 100) for TEXPRF and [0, 1e10) for the R terms; the T
// terms must lie in [1e-12, 1).
void resistance_law(std::vector<Row>& t) {
    t.push_back(lt_row(" TEXPRF.LT.0D0", &R::TEXPRF, 0.0));
    t.push_back(ge_row(" TEXPRF.GE.1D2", &R::TEXPRF, 100.0));
    t.push_back(lt_row(" TEXPR0.LT.0D0", &R::TEXPR0, 0.0));
    t.push_back(ge_row(" TEXPR0.GE.1D10", &R::TEXPR0, 1e10));
    t.push_back(lt_row(" TEXPR1.LT.0D0", &R::TEXPR1, 0.0));
    t.push_back(ge_row(" TEXPR1.GE.1D10", &R::TEXPR1, 1e10));
    t.push_back(lt_row(" TEXPR2.LT.0D0", &R::TEXPR2, 0.0));
    t.push_back(ge_row(" TEXPR2.GE.1D10", &R::TEXPR2, 1e10));
    t.push_back(lt_row(" TEXPT0.LT.1D-12", &R::TEXPT0, 1e-12));
    t.push_back(ge_row(" TEXPT0.GE.1D0", &R::TEXPT0, 1.0));
    t.push_back(lt_row(" TEXPT1.LT.1D-12", &R::TEXPT1, 1e-12));
    t.push_back(ge_row(" TEXPT1.GE.1D0", &R::TEXPT1, 1.0));
    t.push_back(lt_row(" TEXPT2.LT.1D-12", &R::TEXPT2, 1e-12));
    t.push_back(ge_row(" TEXPT2.GE.1D0", &R::TEXPT2, 1.0));
}

// Device and solver checks; the AQUER pass state zeroes I0 so the current-density check is not set
// off by dividing by the smallest positive area.
void device_solver(std::vector<Row>& t) {
    // A tiny negative area keeps the current density finite (and negative).
    t.push_back({" AQUER.LE.0D0", {set(&R::AQUER, -1e-300), set(&R::AQUER, -1.66)},
                 {both(set(&R::I0, 0.0), set(&R::AQUER, above(0.0)))}});
    // NMAX is an integer: 3 fails and 4 passes.
    t.push_back(int_row(" NMAX.LT.4", &R::NMAX, 3, 4));
    t.push_back(lt_row(" FEHL2.LT.1D-6", &R::FEHL2, 1e-6));
    // The bound is 0.01 + 1e-8.
    t.push_back({" FEHL2.GT.1D-2", {set(&R::FEHL2, above(0.01000001)), set(&R::FEHL2, 0.011)},
                 {set(&R::FEHL2, 0.01000001), set(&R::FEHL2, 0.01)}});
    // RTHP must lie in [0, 1e6].
    t.push_back(lt_row(" RTHP.LT.0D0", &R::RTHP, 0.0));
    t.push_back(gt_row(" RTHP.GT.1D6", &R::RTHP, 1e6));
}

// Thermal resistances lie in [0, 1e6], surface velocities in [1e-30, 1e30], their exponents in
// [-10, 10] and the fields in [-1e4, 1e4].
void thermal_surface(std::vector<Row>& t) {
    t.push_back(lt_row(" RTHN.LT.0D0", &R::RTHN, 0.0));
    t.push_back(gt_row(" RTHN.GT.1D6", &R::RTHN, 1e6));
    t.push_back(lt_row(" RTHL.LT.0D0", &R::RTHL, 0.0));
    t.push_back(gt_row(" RTHL.GT.1D6", &R::RTHL, 1e6));
    t.push_back(lt_row(" RTHR.LT.0D0", &R::RTHR, 0.0));
    t.push_back(gt_row(" RTHR.GT.1D6", &R::RTHR, 1e6));
    t.push_back(lt_row(" SPL0.LT.1D-30", &R::SPL0, 1e-30));
    t.push_back(gt_row(" SPL0.GT.1D30", &R::SPL0, 1e30));
    t.push_back(lt_row(" SPLEX.LT.-10D0", &R::SPLEX, -10.0));
    t.push_back(gt_row(" SPLEX.GT.10D0", &R::SPLEX, 10.0));
    t.push_back(lt_row(" SNL0.LT.1D-30", &R::SNL0, 1e-30));
    t.push_back(gt_row(" SNL0.GT.1D30", &R::SNL0, 1e30));
    t.push_back(lt_row(" SNLEX.LT.-10D0", &R::SNLEX, -10.0));
    t.push_back(gt_row(" SNLEX.GT.10D0", &R::SNLEX, 10.0));
    t.push_back(lt_row(" SPR0.LT.1D-30", &R::SPR0, 1e-30));
    t.push_back(gt_row(" SPR0.GT.1D30", &R::SPR0, 1e30));
    t.push_back(lt_row(" SPREX.LT.-10D0", &R::SPREX, -10.0));
    t.push_back(gt_row(" SPREX.GT.10D0", &R::SPREX, 10.0));
    t.push_back(lt_row(" SNR0.LT.1D-30", &R::SNR0, 1e-30));
    t.push_back(gt_row(" SNR0.GT.1D30", &R::SNR0, 1e30));
    t.push_back(lt_row(" SNREX.LT.-10D0", &R::SNREX, -10.0));
    t.push_back(gt_row(" SNREX.GT.10D0", &R::SNREX, 10.0));
    t.push_back(lt_row(" EFELDP.LT.-1D4", &R::EFELDP, -1e4));
    t.push_back(gt_row(" EFELDP.GT.1D4", &R::EFELDP, 1e4));
    t.push_back(lt_row(" EFELDN.LT.-1D4", &R::EFELDN, -1e4));
    t.push_back(gt_row(" EFELDN.GT.1D4", &R::EFELDN, 1e4));
}

// Band-gap, metal and step-size checks; XMETL and XMETR only need to be positive.
void band_metal_steps(std::vector<Row>& t) {
    t.push_back(lt_row(" NREF.LT.1D0", &R::NREF, 1.0));
    t.push_back(gt_row(" NREF.GT.1D30", &R::NREF, 1e30));
    t.push_back(lt_row(" GAMAS.LT.0D0", &R::GAMAS, 0.0));
    t.push_back(gt_row(" GAMAS.GT.1D1", &R::GAMAS, 10.0));
    t.push_back(lt_row(" BGNCTK.LT.-1D0", &R::BGNCTK, -1.0));
    t.push_back(gt_row(" BGNCTK.GT.1D0", &R::BGNCTK, 1.0));
    t.push_back(lt_row(" BGNVTK.LT.-1D0", &R::BGNVTK, -1.0));
    t.push_back(gt_row(" BGNVTK.GT.1D0", &R::BGNVTK, 1.0));
    t.push_back(le_row(" XMETL.LE.0D0", &R::XMETL, 0.0));
    t.push_back(le_row(" XMETR.LE.0D0", &R::XMETR, 0.0));
    t.push_back(le_row(" RHOMCL.LE.0D0", &R::RHOMCL, 0.0));
    t.push_back(gt_row(" RHOMCL.GT.10D0", &R::RHOMCL, 10.0));
    t.push_back(le_row(" LAMBDL.LE.0D0", &R::LAMBDL, 0.0));
    t.push_back(gt_row(" LAMBDL.GT.100D0", &R::LAMBDL, 100.0));
    t.push_back(le_row(" RHOMCR.LE.0D0", &R::RHOMCR, 0.0));
    t.push_back(gt_row(" RHOMCR.GT.10D0", &R::RHOMCR, 10.0));
    t.push_back(le_row(" LAMBDR.LE.0D0", &R::LAMBDR, 0.0));
    t.push_back(gt_row(" LAMBDR.GT.100D0", &R::LAMBDR, 100.0));
    t.push_back(le_row(" CPUMAX.LE.0D0", &R::CPUMAX, 0.0));
    t.push_back(gt_row(" CPUMAX.GT.320000D0", &R::CPUMAX, 320000.0));
    t.push_back(lt_row(" DTMINI.LT.1D-30", &R::DTMINI, 1e-30));
    // A larger lower step needs a larger upper step.
    t.push_back(with(set(&R::DTMAXI, 1.0), gt_row(" DTMINI.GT.1D-3", &R::DTMINI, 1e-3)));
    // The bound is the larger of DTMINI and 1e-12.
    t.push_back({" DTMAXI.LE.DMAX1(DTMINI,1D-12)",
                 {set(&R::DTMAXI, 1e-12), both(set(&R::DTMINI, 1e-6), set(&R::DTMAXI, 1e-6)),
                  both(set(&R::DTMINI, 1e-6), set(&R::DTMAXI, 5e-7))},
                 {set(&R::DTMAXI, above(1e-12)), both(set(&R::DTMINI, 1e-6), set(&R::DTMAXI, above(1e-6)))}});
    t.push_back(gt_row(" DTMAXI.GT.1D3", &R::DTMAXI, 1000.0));
    // The DLK rows apply only under SIMTYP 3, so every one of their states sets it first; the
    // bound 300 in DLKMIN.GE.I0 is the current I0 these rows expect.
    const Setter type3 = set(&R::SIMTYP, 3);
    t.push_back(with(type3, lt_row(" SIMTYP.EQ.3 and DLKEXP.LT.1D0", &R::DLKEXP, 1.0)));
    t.push_back(with(type3, gt_row(" SIMTYP.EQ.3 and DLKEXP.GT.10D0", &R::DLKEXP, 10.0)));
    t.push_back(with(type3, le_row(" SIMTYP.EQ.3 and DLKMIN.LE.0D0", &R::DLKMIN, 0.0)));
    t.push_back(with(type3, ge_row(" SIMTYP.EQ.3 and DLKMIN.GE.I0", &R::DLKMIN, 300.0)));
    const Setter type2 = set(&R::SIMTYP, 2);
    const Setter type5 = set(&R::SIMTYP, 5);
    // Types 2 and 5 share one lower and one upper DLKMIN row, and each row tests both types.
    t.push_back({" SIMTYP.EQ.2 BZW.5 and DLKMIN.LT.0",
                 {both(type2, set(&R::DLKMIN, below(0.0))), both(type5, set(&R::DLKMIN, below(0.0)))},
                 {both(type2, set(&R::DLKMIN, 0.0)), both(type5, set(&R::DLKMIN, 0.0))}});
    t.push_back({" SIMTYP.EQ.2 BZW.5 and DLKMIN.GE.I0",
                 {both(type2, set(&R::DLKMIN, 300.0)), both(type5, set(&R::DLKMIN, 300.0))},
                 {both(type2, set(&R::DLKMIN, below(300.0))), both(type5, set(&R::DLKMIN, below(300.0)))}});
}

// Integer switches take 0 or 1, and SIMTYP takes 0 to 5.
void switches_circuit(std::vector<Row>& t) {
    t.push_back(int_row(" MODELL.LT.0", &R::MODELL, -1, 0));
    t.push_back(int_row(" MODELL.GT.1", &R::MODELL, 2, 1));
    t.push_back(int_row(" BGNTYP.LT.0", &R::BGNTYP, -1, 0));
    t.push_back(int_row(" BGNTYP.GT.1", &R::BGNTYP, 2, 1));
    t.push_back(int_row(" SIMTYP.LT.0", &R::SIMTYP, -1, 0));
    t.push_back(int_row(" SIMTYP.GT.5", &R::SIMTYP, 6, 5));
    t.push_back(int_row(" MUTYP.LT.0", &R::MUTYP, -1, 0));
    t.push_back(int_row(" MUTYP.GT.1", &R::MUTYP, 2, 1));
    t.push_back(le_row(" L1.LE.0D0", &R::L1, 0.0));
    t.push_back(lt_row(" L0.LT.0D0", &R::L0, 0.0));
    // The sum is compared.
    t.push_back({" L1+L0.GT.1D30", {set(&R::L1, above(1e30)), both(set(&R::L1, 6e29), set(&R::L0, 5e29))},
                 {set(&R::L1, 1e30), both(set(&R::L1, 5e29), set(&R::L0, 5e29))}});
    t.push_back(lt_row(" IK.LT.0D0", &R::IK, 0.0));
    t.push_back(le_row(" IST.LE.0D0", &R::IST, 0.0));
    t.push_back(le_row(" R.LE.0D0", &R::R, 0.0));
    t.push_back(le_row(" C.LE.0D0", &R::C, 0.0));
    t.push_back(lt_row(" CPAR.LT.0D0", &R::CPAR, 0.0));
    t.push_back(lt_row(" L2.LT.0D0", &R::L2, 0.0));
    // A negative battery voltage leaves no room for the amplitude either.
    t.push_back({" UD.LT.0D0", {set(&R::UD, below(0.0))}, {both(set(&R::UD, 0.0), set(&R::AMPL, 0.0))},
                 {" UD.LT.0D0", " AMPL.LT.-UD", " AMPL.GT.UD"}});
    // The bound 600 is the battery voltage UD these rows expect, so AMPL must stay within [-600,
    // 600].
    t.push_back(lt_row(" AMPL.LT.-UD", &R::AMPL, -600.0));
    t.push_back(gt_row(" AMPL.GT.UD", &R::AMPL, 600.0));
    t.push_back(lt_row(" FREQ.LT.-1D11", &R::FREQ, -1e11));
    t.push_back(gt_row(" FREQ.GT.1D11", &R::FREQ, 1e11));
    t.push_back(lt_row(" TI1.LT.0D0", &R::TI1, 0.0));
    t.push_back(lt_row(" TI2.LT.0D0", &R::TI2, 0.0));
    t.push_back(lt_row(" TI3.LT.0D0", &R::TI3, 0.0));
    t.push_back(lt_row(" DXGATE.LT.0D0", &R::DXGATE, 0.0));
    t.push_back(lt_row(" DXANOD.LT.0D0", &R::DXANOD, 0.0));
    t.push_back(lt_row(" RG.LT.1D-6", &R::RG, 1e-6));
    t.push_back(gt_row(" RG.GT.1D30", &R::RG, 1e30));
    t.push_back(lt_row(" RAN.LT.1D-6", &R::RAN, 1e-6));
    t.push_back(gt_row(" RAN.GT.1D30", &R::RAN, 1e30));
    t.push_back(lt_row(" RL1PAR.LT.1D-12", &R::RL1PAR, 1e-12));
    t.push_back(gt_row(" RL1PAR.GT.1D30", &R::RL1PAR, 1e30));
    // A battery voltage of 0 or below is rejected only under SIMTYP 1.
    t.push_back(with(set(&R::SIMTYP, 1), le_row(" SIMTYP.EQ.1 and UD.LE.0D0", &R::UD, 0.0)));
    // The current density, for every type and either sign of the current.
    const Setter unit_area = set(&R::AQUER, 1.0);
    // A unit area makes I0 the current density itself; type 4 is used to test a negative current
    // of the same size.
    t.push_back({" DABS(I0)/AQUER.GT.1D5",
                 {both(unit_area, set(&R::I0, above(1e5))),
                  both(unit_area, both(set(&R::SIMTYP, 4), set(&R::I0, -above(1e5))))},
                 {both(unit_area, set(&R::I0, 1e5)), both(unit_area, both(set(&R::SIMTYP, 4), set(&R::I0, -1e5)))}});
    t.push_back(with(set(&R::SIMTYP, 0), lt_row(" SIMTYP.EQ.0 and I0.LT.0D0", &R::I0, 0.0)));
    t.push_back(with(set(&R::SIMTYP, 1), le_row(" SIMTYP.EQ.1 and I0.LE.0D0", &R::I0, 0.0)));
    // Under types 2 and 5 a current of 0 or below also fails DLKMIN < I0.
    t.push_back({" SIMTYP.EQ.2 and I0.LE.0D0", {both(set(&R::SIMTYP, 2), set(&R::I0, 0.0))},
                 {both(set(&R::SIMTYP, 2), both(set(&R::DLKMIN, 0.0), set(&R::I0, above(0.0))))},
                 {" SIMTYP.EQ.2 BZW.5 and DLKMIN.GE.I0", " SIMTYP.EQ.2 and I0.LE.0D0"}});
    // Under type 3 a negative current also fails DLKMIN < I0; 0 passes this
    // check (and fails only the sweep check).
    t.push_back({" SIMTYP.EQ.3 and I0.LT.0D0", {both(set(&R::SIMTYP, 3), set(&R::I0, below(0.0)))}, {},
                 {" SIMTYP.EQ.3 and DLKMIN.GE.I0", " SIMTYP.EQ.3 and I0.LT.0D0"}});
    const Setter type4 = set(&R::SIMTYP, 4);
    // Under type 4, any current up to 1e-300 in magnitude counts as zero, of either sign; -2e-300
    // and the next double above 1e-300 already pass.
    t.push_back({" SIMTYP.EQ.4 and I0.EQ.0D0",
                 {both(type4, set(&R::I0, 1e-300)), both(type4, set(&R::I0, -1e-300)), both(type4, set(&R::I0, 0.0))},
                 {both(type4, set(&R::I0, above(1e-300))), both(type4, set(&R::I0, -2e-300)),
                  both(type4, set(&R::I0, -300.0))}});
    // Type 5 mirrors type 2: a zero current also trips the shared DLKMIN row, so the pass state
    // sets DLKMIN to 0.
    t.push_back({" SIMTYP.EQ.5 and I0.LE.0D0", {both(set(&R::SIMTYP, 5), set(&R::I0, 0.0))},
                 {both(set(&R::SIMTYP, 5), both(set(&R::DLKMIN, 0.0), set(&R::I0, above(0.0))))},
                 {" SIMTYP.EQ.2 BZW.5 and DLKMIN.GE.I0", " SIMTYP.EQ.5 and I0.LE.0D0"}});
}

// Run control: TEMP0 lies strictly between the two temperature limits, TANF in [0, TFIN] with TFIN
// = 1e-6 here, DTOUT within 10000 either way and ZK in [1e-12, 1e-3].
void run_control(std::vector<Row>& t) {
    t.push_back(le_row(" TEMP0.LE.TPMINC", &R::TEMP0, -273.15));
    t.push_back(ge_row(" TEMP0.GE.TPMAXC", &R::TEMP0, 726.85));
    t.push_back(lt_row(" TANF.LT.0D0", &R::TANF, 0.0));
    t.push_back(gt_row(" TANF.GT.TFIN", &R::TANF, 1e-6));
    t.push_back(int_row(" DTOUT.LT.-OUTMAX", &R::DTOUT, -10001, -10000));
    t.push_back(int_row(" DTOUT.GT.OUTMAX", &R::DTOUT, 10001, 10000));
    // A negative end time always lies below the start time or the start is
    // negative as well.
    t.push_back({" TFIN.LT.0D0", {set(&R::TFIN, below(0.0))}, {both(set(&R::TANF, 0.0), set(&R::TFIN, 0.0))},
                 {" TANF.GT.TFIN", " TFIN.LT.0D0"}});
    t.push_back(lt_row(" ZK.LT.1D-12", &R::ZK, 1e-12));
    t.push_back(gt_row(" ZK.GT.1D-3", &R::ZK, 1e-3));
}

}  // namespace

// The function-local static builds the table on the first call only and keeps it alive, so callers
// may hold the returned reference.
const std::vector<Row>& check_rows() {
    // The group functions run in a fixed order, which gives the order of the rows in the table.
    static const std::vector<Row> rows = [] {
        std::vector<Row> t;
        dopants(t);
        recombination_centre(t);
        irradiation(t);
        vv_k_centres(t);
        platinum(t);
        mobility(t);
        auger_avalanche(t);
        profiles(t);
        resistance_law(t);
        device_solver(t);
        thermal_surface(t);
        band_metal_steps(t);
        switches_circuit(t);
        run_control(t);
        return t;
    }();
    return rows;
}

}  // namespace checks_test
