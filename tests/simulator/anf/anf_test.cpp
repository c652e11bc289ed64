/*
 * Tests ANF, the stationary start, on the example device that AnfDevice restores into CB before
 * each test. The first tests run ANF whole at forward, zero and reverse currents and judge it by
 * the state in CB, the exit status carried by ProgramStop and the protocol lines. AnfPass then
 * drives the steps of one pass by hand, in the order initial_estimate, circuit_from_field, MOBIL1
 * for every node, field_iteration and residuals, before jacobian, newton_correction or end_values
 * is tested alone. The steps share their state through CB and one sim::anf::Call record. Tests
 * that loop over cases call SetUp again, so each case starts from the same device.
 */
#include "simulator/physics/anf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>

#include "simulator/physics/anf_internal.h"
#include "simulator/physics/mobil.h"
#include "tests/simulator/anf/anf_device.h"

namespace anf_test {

namespace {

using anftest::AnfDevice;
using sim::CB;

// The index of the first line equal to text as a whole, or -1 when no line is; a part of a line
// does not count.
int find(const std::vector<std::string>& lines, const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == text) return static_cast<int>(i);
    return -1;
}

// The protocol lines compared below are matched at a fixed length, so the expected text is filled
// with blanks to n; resize would also cut a longer text down to n.
std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// SetUp runs again for every current, so each current starts from the restored device, not from
// the previous result. UC is set to -5 so that UC == UDIO shows ANF wrote it (SetUp leaves SIMTYP
// 0). An anf() result of -1 means the run did not stop.
TEST_F(AnfDevice, ForwardCurrentsReachASteadyState) {
    double previous_udio = 0.0;
    for (double idi : {1.0, 30.0, 300.0}) {
        SCOPED_TRACE(idi);
        SetUp();
        CB.UC = -5.0;
        ASSERT_EQ(anf(idi), -1);
        const int nmax = CB.NMAX;
        // A pass count of 2 to 25 shows the iteration did work and still converged; NITER is
        // expected to keep the same count.
        EXPECT_GE(CB.ITNUM, 2);
        EXPECT_LE(CB.ITNUM, 25);
        EXPECT_EQ(CB.NITER, CB.ITNUM);
        EXPECT_EQ(CB.T, 0.0);
        EXPECT_EQ(CB.MAXFLD, 1.0e7);
        // A forward diode: the voltage rises with the current, and the power
        // the device dissipates is what the circuit delivers.
        EXPECT_GT(CB.UDIO, previous_udio);
        EXPECT_LT(CB.UDIO, 2.0);
        previous_udio = CB.UDIO;
        EXPECT_NEAR(CB.PDIO, idi * CB.UDIO, 1e-4 * idi * CB.UDIO);
        EXPECT_EQ(CB.UC, CB.UDIO);
        // Interval mobilities start at interval 2, so the first entry stays 0, and each later one
        // is the sum of the node mobilities on its two sides.
        EXPECT_EQ(CB.MUN(1), 0.0);
        EXPECT_EQ(CB.MUP(1), 0.0);
        for (int i = 1; i <= nmax; ++i) {
            ASSERT_GT(CB.N(i), 0.0) << i;
            ASSERT_GT(CB.P(i), 0.0) << i;
            EXPECT_EQ(CB.REKP(i), CB.REKN(i));
            // The electron quasi-Fermi level is expected to agree with the density it was left
            // with: UTNEG times ln(N/NC).
            EXPECT_DOUBLE_EQ(CB.EFN(i), CB.UTNEG * std::log(CB.N(i) / CB.NC(i)));
        }
        for (int i = 2; i <= nmax; ++i) {
            // Every inner interval carries the total current.
            EXPECT_NEAR(CB.JN(i) + CB.JP(i), CB.JDI(i), 1e-6 * std::fabs(CB.JDI(i))) << i;
            EXPECT_EQ(CB.MUN(i), sim::MUNND(i - 1) + sim::MUNND(i));
        }
        // The first interval carries the diode current less the current IAN through the anode
        // resistor, per unit area AQUER.
        EXPECT_DOUBLE_EQ(CB.JDI(1), (idi - CB.IAN) / CB.AQUER);
        EXPECT_DOUBLE_EQ(CB.IAN, CB.UAN / CB.RAN);
        // A start that converges writes nothing to the protocol.
        EXPECT_EQ(protocol().size(), 0u);
    }
}

// With no gate and no diode current the first pass is expected to converge at once (ITNUM 1), with
// every density at its equilibrium value N0, P0 to 1e-9.
TEST_F(AnfDevice, NoCurrentGivesTheEquilibrium) {
    CB.IG = 0.0;
    ASSERT_EQ(anf(0.0), -1);
    EXPECT_EQ(CB.ITNUM, 1);
    EXPECT_NEAR(CB.UDIO, 0.0, 1e-6);
    EXPECT_NEAR(CB.PDIO, 0.0, 1e-6);
    for (int i = 1; i <= CB.NMAX; ++i) {
        EXPECT_NEAR(CB.N(i), CB.N0(i), 1e-9 * CB.N0(i)) << i;
        EXPECT_NEAR(CB.P(i), CB.P0(i), 1e-9 * CB.P0(i)) << i;
    }
}

// Only SIMTYP 0 and 2 are expected to set UC to the diode voltage; 1, 3 and 5 leave the 123 put in
// before the call.
TEST_F(AnfDevice, CapacitorVoltageOnlyForTheCircuitsThatStartWithIt) {
    const struct {
        int simtyp;
        bool set;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {5, false}};
    for (const auto& k : cases) {
        SetUp();
        CB.SIMTYP = k.simtyp;
        CB.UC = 123.0;
        ASSERT_EQ(anf(30.0), -1);
        EXPECT_EQ(CB.UC, k.set ? CB.UDIO : 123.0) << k.simtyp;
    }
}

// The regex captures the count of the failing record; it is expected to lie between 1 and 2*NMAX -
// 1. A blank line comes before the record and "program end, TYP =  4" two lines after it.
TEST_F(AnfDevice, AStartThatGeneratesCarriersFails) {
    // A small reverse current: the space-charge region generates carriers,
    // which a stationary start must not have.
    EXPECT_EQ(anf(-1.0e-6), 4);
    const auto lines = protocol();
    const std::regex failed(R"( subroutine ANF does not converge in *(\d+) from 124 points)");
    int at = -1;
    std::smatch m;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (std::regex_match(lines[i], m, failed)) {
            at = static_cast<int>(i);
            EXPECT_GT(std::stoi(m[1]), 0);
            EXPECT_LT(std::stoi(m[1]), 2 * CB.NMAX);
            break;
        }
    ASSERT_GT(at, 0) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[at - 1], "");
    // The pass head stops without its own text: the record said it all.
    EXPECT_EQ(find(lines, padded(" Iteration of the starting values in subroutine ANF does not converge", 100)), -1);
    EXPECT_EQ(find(lines, " program end, TYP =  4"), at + 2);
}

// Unlike the test above, this failure does write the padded pass-head text, right after the ZAHLMX
// line and a blank line, and ITNUM 2 shows the pass that gave up was the second one started.
TEST_F(AnfDevice, AGivenUpPassStopsAtTheNextHead) {
    // A density that is not a number leaves the field of its interval
    // without a derivative: the first pass gives up.
    CB.N(5) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(anf(0.0), 4);
    EXPECT_EQ(CB.ITNUM, 2);
    const auto lines = protocol();
    const int at = find(lines, padded(" change of ZAHLMX NR 1", 52));
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines[at + 1], "");
    EXPECT_EQ(lines[at + 2], padded(" Iteration of the starting values in subroutine ANF does not converge", 100));
}

// ---- The steps of a pass

class AnfPass : public AnfDevice {
protected:
    // The initial estimate and the first pass up to its residuals.
    void first_pass(double idi) {
        // The same order as a pass inside ANF; ITNUM is set to 1 by hand because initial_estimate
        // leaves it 0.
        CB.IL = CB.IL0 = CB.IDI = idi;
        sim::anf::initial_estimate(call);
        CB.ITNUM = 1;
        sim::anf::circuit_from_field();
        pass_fields();
    }
    void pass_fields() {
        // CB.I itself is the loop counter, so it is NMAX + 1 afterwards.
        for (CB.I = 1; CB.I <= CB.NMAX; ++CB.I) sim::MOBIL1(CB.I);
        sim::MUNND(1) = CB.MUN(1);
        sim::MUPND(1) = CB.MUP(1);
        // An ASSERT in a void helper returns only from the helper; the calling test goes on, so
        // callers must not rely on the fields being solved when this fails.
        ASSERT_EQ(sim::anf::field_iteration(call), sim::anf::Next::Go);
        sim::anf::residuals(call);
    }
    // Carries values between the steps, such as TOLJ, RESMAX, ZAHLMX and NEGCNT.
    sim::anf::Call call;
};

// The electron current is expected to rise linearly with the node position X(i) - DX(i)/2, from 0
// to the full density j at X(NMAX+1), with holes carrying the rest. EFELD(1) is set to 7 so that
// the expected 0 shows the estimate clears it. TOLJ is expected to be (j + 1) * 1e-10.
TEST_F(AnfPass, InitialEstimateSpreadsTheCurrents) {
    CB.IG = 0.0;
    CB.IDI = 300.0;
    CB.EFELD(1) = 7.0;
    const double n0 = CB.N(CB.NMAX / 2);
    sim::anf::initial_estimate(call);
    const int nmax = CB.NMAX;
    const double j = 300.0 / CB.AQUER;
    EXPECT_DOUBLE_EQ(CB.JDI(1), j);
    EXPECT_DOUBLE_EQ(CB.JN(nmax + 1), j);
    for (int i : {2, nmax / 2, nmax}) {
        EXPECT_DOUBLE_EQ(CB.JN(i), j / CB.X(nmax + 1) * (CB.X(i) - 0.5 * CB.DX(i)));
        EXPECT_DOUBLE_EQ(CB.JP(i), CB.JDI(i) - CB.JN(i));
        EXPECT_DOUBLE_EQ(sim::KTDX(i), CB.KTC / CB.DX(i));
    }
    EXPECT_EQ(CB.EFELD(1), 0.0);
    EXPECT_EQ(CB.EFELD(nmax + 1), 0.0);
    EXPECT_EQ(CB.MAXFLD, 1.0e7);
    EXPECT_EQ(CB.ITNUM, 0);
    EXPECT_DOUBLE_EQ(call.TOLJ, (j + 1.0) * 1.0e-10);
    // The base is flooded with carriers that recombine the current.
    EXPECT_GT(CB.N(nmax / 2), 100.0 * n0);
}

// Each round restores the same record, so the gate current 1e-3 and then 0 act on equal starts.
// The current at NMAX + 1 is expected to be the gate current only when IGATE lies inside the
// device.
TEST_F(AnfPass, InitialEstimateWithoutDiodeCurrent) {
    const sim::CBRecord before = CB;
    for (double ig : {1.0e-3, 0.0}) {
        SCOPED_TRACE(ig);
        CB = before;
        CB.EFELD(1) = 7.0;
        CB.IDI = 0.0;
        CB.IG = ig;
        sim::anf::initial_estimate(call);
        // No node iteration without diode current.
        for (int i = 1; i <= CB.NMAX; ++i) ASSERT_EQ(CB.N(i), before.N(i)) << i;
        // A gate current alone clears the field; without any current the
        // contact field stays.
        EXPECT_EQ(CB.EFELD(1), ig != 0.0 ? 0.0 : 7.0);
        EXPECT_DOUBLE_EQ(CB.JDI(CB.NMAX + 1), CB.IGATE < CB.NMAX + 1 ? ig / CB.AQUER : 0.0);
    }
}

// A finite difference check of the banded Jacobian. Row k-1+r holds the derivative by node k in
// column 3-r: column 3 of the row above, column 2 (the diagonal) of row k and column 1 of the row
// below. The step h is 1e-5 of the density, and the tolerance adds 1e-3 of the diagonal to a
// relative 2e-3. The four matrices are copied out of CB first, because each perturbed pass runs on
// a copy of state assigned to CB.
TEST_F(AnfPass, JacobianMatchesTheChangeOfTheResiduals) {
    first_pass(30.0);
    ASSERT_EQ(sim::anf::jacobian(call), sim::anf::Next::Go);
    const sim::BandArray nn = CB.DFNDN, np = CB.DFNDP, pn = CB.DFPDN, pp = CB.DFPDP;
    const sim::CBRecord state = CB;

    // Columns of a few nodes by central differences of the whole residual
    // function, the fields re-solved for every perturbed state. (Next to the
    // heavily doped contacts the perturbation sizes are too small against the
    // tolerance of the re-solve for a comparison at this precision.)
    for (int k : {2, 40, 70, 95}) {
        for (bool by_n : {true, false}) {
            SCOPED_TRACE(std::to_string(k) + (by_n ? " by N" : " by P"));
            // Index 0 holds the residuals at x + h, index 1 those at x - h.
            double fn[2][3], fp[2][3];
            const double x = by_n ? state.N(k) : state.P(k);
            const double h = 1e-5 * x;
            for (int side = 0; side < 2; ++side) {
                CB = state;
                (by_n ? CB.N(k) : CB.P(k)) = x + (side == 0 ? h : -h);
                pass_fields();
                for (int r = 0; r < 3; ++r) {
                    fn[side][r] = CB.FN(k - 1 + r);
                    fp[side][r] = CB.FP(k - 1 + r);
                }
            }
            const sim::BandArray& mfn = by_n ? nn : np;
            const sim::BandArray& mfp = by_n ? pn : pp;
            for (int r = 0; r < 3; ++r) {
                const int row = k - 1 + r, col = 3 - r;
                const double dfn = (fn[0][r] - fn[1][r]) / (2 * h), dfp = (fp[0][r] - fp[1][r]) / (2 * h);
                EXPECT_NEAR(mfn(row, col), dfn, 2e-3 * std::fabs(dfn) + 1e-3 * std::fabs(mfn(row, 2)))
                    << "FN row " << row;
                EXPECT_NEAR(mfp(row, col), dfp, 2e-3 * std::fabs(dfp) + 1e-3 * std::fabs(mfp(row, 2)))
                    << "FP row " << row << " col " << col << " diag " << mfp(row, 2);
            }
        }
    }
}

// jacobian perturbs the densities to build its columns; every density, field and current is
// expected back bit for bit.
TEST_F(AnfPass, JacobianRestoresEveryDensityAndField) {
    first_pass(30.0);
    const sim::CBRecord before = CB;
    ASSERT_EQ(sim::anf::jacobian(call), sim::anf::Next::Go);
    for (int i = 1; i <= CB.NMAX; ++i) {
        ASSERT_EQ(CB.N(i), before.N(i)) << i;
        ASSERT_EQ(CB.P(i), before.P(i)) << i;
    }
    for (int i = 1; i <= CB.NMAX + 1; ++i) {
        ASSERT_EQ(CB.EFELD(i), before.EFELD(i)) << i;
        ASSERT_EQ(CB.JN(i), before.JN(i)) << i;
        ASSERT_EQ(CB.JP(i), before.JP(i)) << i;
    }
}

// NaN node mobilities at node 60 break the re-solve of interval 61. The test expects GiveUp with
// ZAHLMX 1, one protocol line naming ZAHLMX NR 2, and no density, field or current left perturbed.
TEST_F(AnfPass, AJacobianThatGivesUpLeavesNoPerturbedDensity) {
    first_pass(30.0);
    const sim::CBRecord before = CB;
    // The kept node mobility of node 60 is not a number: the re-solve of
    // interval 61 in the first sweep has no field derivative.
    sim::MUNND(60) = std::numeric_limits<double>::quiet_NaN();
    sim::MUPND(60) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(sim::anf::jacobian(call), sim::anf::Next::GiveUp);
    EXPECT_EQ(call.ZAHLMX, 1);
    for (int i = 1; i <= CB.NMAX; ++i) {
        ASSERT_EQ(CB.N(i), before.N(i)) << i;
        ASSERT_EQ(CB.P(i), before.P(i)) << i;
    }
    EXPECT_EQ(CB.EFELD(61), before.EFELD(61));
    EXPECT_EQ(CB.JN(61), before.JN(61));
    const auto lines = protocol();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], padded(" change of ZAHLMX NR 2", 52));
}

// The correction of each node is -FN, -FP, bounded to a factor 20 of the present value. Node 2: 10
// + 1000 becomes 200 and 2 - 9.5 becomes 0.1. Node 3: 10 - 1000 becomes 0.5 and 2 + 1e9 becomes
// 40. Node 4 lands exactly on 200 and 0.1.
TEST_F(AnfPass, NewtonCorrectionIsDampedAndBounded) {
    // A diagonal system: the solution is the right-hand side itself.
    CB.NMAX = 4;
    for (int i = 1; i <= 4; ++i) {
        for (sim::BandArray* m : {&CB.DFNDN, &CB.DFNDP, &CB.DFPDN, &CB.DFPDP})
            for (int col = 1; col <= 3; ++col) (*m)(i, col) = 0.0;
        CB.DFNDN(i, 2) = 1.0;
        CB.DFPDP(i, 2) = 1.0;
        CB.N(i) = 10.0;
        CB.P(i) = 2.0;
    }
    // Corrections -FN, -FP: within the bounds, far above, far below, at the bounds.
    const double fn[] = {-3.0, -1000.0, 1000.0, -190.0};
    const double fp[] = {1.0, 9.5, -1.0e9, 1.9};
    const double n_full[] = {13.0, 200.0, 0.5, 200.0};
    const double p_full[] = {1.0, 0.1, 40.0, 0.1};
    // At RESMAX up to 1e-5 the test expects half of the bounded step, above that the whole step.
    // For node 2 that is 10 + 0.5 * (200 - 10) = 105. The matrices are set again each round, so
    // both rounds solve the same system.
    for (double resmax : {1.0e-5, 1.1e-5}) {
        const double lambda = resmax <= 1.0e-5 ? 0.5 : 1.0;
        for (int i = 1; i <= 4; ++i) {
            CB.N(i) = 10.0;
            CB.P(i) = 2.0;
            CB.FN(i) = fn[i - 1];
            CB.FP(i) = fp[i - 1];
            CB.DFNDN(i, 2) = 1.0;
            CB.DFPDP(i, 2) = 1.0;
            CB.DFNDP(i, 2) = CB.DFPDN(i, 2) = 0.0;
        }
        call.RESMAX = resmax;
        sim::anf::newton_correction(call);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_DOUBLE_EQ(CB.N(i), 10.0 + lambda * (n_full[i - 1] - 10.0)) << i << " " << resmax;
            EXPECT_DOUBLE_EQ(CB.P(i), 2.0 + lambda * (p_full[i - 1] - 2.0)) << i << " " << resmax;
        }
    }
}

// A node counts when its recombination REKN is negative, or when its hole current JP runs against
// the total current; the hole current at node 1, the contact, is not checked. Any count gives
// GiveUp and sets ZAHLMX to 3, the ITNUM set below.
TEST_F(AnfPass, PlausibilityOfTheEndValues) {
    first_pass(30.0);
    const int nmax = CB.NMAX;
    struct Case {
        const char* what;
        double jdi_sign;  // the direction of the total current
        int node;         // where REKN or JP is changed
        double rekn, jp;  // NaN: unchanged
        int count;
    };
    const double keep = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"plausible", 1.0, 0, keep, keep, 0},
        {"generation at node 1", 1.0, 1, -1.0e3, keep, 1},
        {"hole current at the contact does not count", 1.0, 1, keep, -10.0, 0},
        {"generation and a hole current against the current", 1.0, 50, -1.0e3, -10.0, 2},
        {"negative current, holes along it", -1.0, 50, keep, -10.0, 0},
        {"negative current, holes against it", -1.0, 50, keep, 10.0, 1},
    };
    const sim::CBRecord state = CB;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CB = state;
        for (int i = 1; i <= nmax; ++i) CB.REKN(i) = 1.0;
        for (int i = 1; i <= nmax + 1; ++i) {
            CB.JDI(i) = k.jdi_sign * 10.0;
            CB.JP(i) = k.jdi_sign * 5.0;
            CB.JN(i) = CB.JDI(i) - CB.JP(i);
        }
        if (k.node > 0 && !std::isnan(k.rekn)) CB.REKN(k.node) = k.rekn;
        if (k.node > 0 && !std::isnan(k.jp)) CB.JP(k.node) = k.jp;
        // A fresh copy of the Call record for each case, so counts and ZAHLMX from one case do not
        // carry into the next.
        sim::anf::Call c = call;
        c.NEGCNT = 0;
        CB.ITNUM = 3;
        const auto next = sim::anf::end_values(c);
        EXPECT_EQ(c.NEGCNT, k.count);
        EXPECT_EQ(next, k.count == 0 ? sim::anf::Next::Go : sim::anf::Next::GiveUp);
        EXPECT_EQ(c.ZAHLMX, k.count == 0 ? call.ZAHLMX : 3);
    }
}

}  // namespace

}  // namespace anf_test
