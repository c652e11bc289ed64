// The Newton matrix of a pass, checked against the derivatives of the
// continuity and field rows written out densely: row r of the electron
// equation is DIVF(r)*(JN(r+1) - JN(r)) plus its local terms, of the hole
// equation -DIVF(r)*(JP(r+1) - JP(r)), and the field row of interval i is
// JN(i) + JP(i) + EPS(i)*dE(i)/dt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/program_stop.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/prgend.h"
#include "simulator/transient/update_stages.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace newton_matrix_test {

namespace {

using sim::CB;

// Checks step_newton_matrix, which fills the banded Newton matrix of the electron and hole
// continuity rows and their field couplings, against derivatives written out entry by entry. SetUp
// gives each input a distinct value from val and plants sentinels where nothing may be written.
// dj, dg and dense rebuild each expected entry from the same inputs, and expect_matrix_matches
// compares them with the band storage, whose columns 1, 2, 3 of row r hold nodes r - 1, r, r + 1.
// The impact-ionisation terms must enter only with AVA, and a zero field diagonal must stop the
// run.
constexpr int NM = 6;

// Values that differ from entry to entry without any pattern the assembly
// could get right by accident.
double val(int i, int salt, double lo, double hi) {
    // |u| is a fractional part below 1, so the result lies in [lo, hi); each salt gives another
    // sequence over the same nodes.
    const double u = std::fmod(std::sin(12.9898 * i + 78.233 * salt) * 43758.5453, 1.0);
    return lo + (hi - lo) * std::fabs(u);
}

class TransientNewtonMatrix : public ::testing::Test {
protected:
    testsupport::TempDrive drive;
    // Kept beside CB because the band diagonals start with these terms and the assembly must add
    // the current terms to them, so the expected values need the terms as they were before the
    // call.
    double local[4][NM + 1] = {};  // local diagonal terms: NN, NP, PN, PP

    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::RESULT_FILES_OWNED = {true, true, true};
        auto& c = CB;
        c.DIALOG = true;
        c.IUERR = c.IUSCR;
        c.DTOUT = 0;
        c.NMAX = NM;
        c.AVA = false;
        // BDFS0 multiplies EPSZ in the field diagonal DFEDE.
        sim::STEPW.BDFS0 = 2.5e5;
        for (int i = 1; i <= NM; ++i) {
            c.N(i) = val(i, 1, 1.0, 1e4);
            c.P(i) = val(i, 2, 1.0, 1e4);
            c.CDIV(i) = val(i, 3, 1e2, 1e3);
            c.DMNDN(i) = val(i, 4, -1e-3, 1e-3);
            c.DMNDP(i) = val(i, 5, -1e-3, 1e-3);
            c.DMPDN(i) = val(i, 6, -1e-3, 1e-3);
            c.DMPDP(i) = val(i, 7, -1e-3, 1e-3);
            c.DFNDN(i, 2) = local[0][i] = val(i, 8, -5.0, 5.0);
            c.DFNDP(i, 2) = local[1][i] = val(i, 9, -5.0, 5.0);
            c.DFPDN(i, 2) = local[2][i] = val(i, 10, -5.0, 5.0);
            c.DFPDP(i, 2) = local[3][i] = val(i, 11, -5.0, 5.0);
        }
        for (int i = 2; i <= NM; ++i) {
            c.MUN(i) = val(i, 12, 100.0, 1400.0);
            c.MUP(i) = val(i, 13, 50.0, 450.0);
            sim::CNR(i) = val(i, 14, 0.1, 3.0);
            sim::CNL(i) = val(i, 15, 0.1, 3.0);
            sim::CPL(i) = val(i, 16, 0.1, 3.0);
            sim::CPR(i) = val(i, 17, 0.1, 3.0);
            sim::DCNR(i) = val(i, 18, -2.0, 2.0);
            sim::DCNL(i) = val(i, 19, -2.0, 2.0);
            sim::DCPL(i) = val(i, 20, -2.0, 2.0);
            sim::DCPR(i) = val(i, 21, -2.0, 2.0);
            sim::HFMN(i) = val(i, 22, -50.0, 50.0);
            sim::HFMP(i) = val(i, 23, -50.0, 50.0);
            sim::HFDN(i) = val(i, 24, -1e-4, 1e-4);
            sim::HFDP(i) = val(i, 25, -1e-4, 1e-4);
            c.EPSZ(i) = val(i, 26, 1e-12, 2e-12);
        }
        // Entries outside the band and field couplings of absent intervals.
        for (sim::BandArray* b : {&c.DFNDN, &c.DFNDP, &c.DFPDN, &c.DFPDP}) {
            (*b)(1, 1) = 777.0;
            (*b)(NM, 3) = 888.0;
        }
        c.DFNDEL(1) = c.DFPDEL(1) = 555.0;
        c.DFNDER(NM) = c.DFPDER(NM) = 666.0;
    }

    // dJ(i)/d(carrier density at node j) of interval i, j = i-1 or i.
    // carrier: 0 = electron current, 1 = hole current; wrt: 0 = N, 1 = P.
    static double dj(int carrier, int wrt, int i, int j) {
        auto& c = CB;
        // Interval i joins nodes i - 1 and i and exists only for 2..NM; any other pair has no
        // derivative.
        if (i < 2 || i > NM || (j != i && j != i - 1)) return 0.0;
        const bool right = j == i;
        if (carrier == 0) {
            // Each mobility derivative enters through HFMN; only the electron density adds the
            // drift-diffusion coefficient, e.g. dJN(i)/dN(i) = DMNDN(i)*HFMN(i) + MUN(i)*CNR(i),
            // and -MUN(i)*CNL(i) at the left node.
            const double mob = (wrt == 0 ? c.DMNDN(j) : c.DMNDP(j)) * sim::HFMN(i);
            if (wrt == 1) return mob;
            return mob + (right ? c.MUN(i) * sim::CNR(i) : -c.MUN(i) * sim::CNL(i));
        }
        const double mob = (wrt == 0 ? c.DMPDN(j) : c.DMPDP(j)) * sim::HFMP(i);
        if (wrt == 0) return mob;
        // For holes the coefficient signs are reversed: -MUP*CPR at the right node and +MUP*CPL at
        // the left.
        return mob + (right ? -c.MUP(i) * sim::CPR(i) : c.MUP(i) * sim::CPL(i));
    }

    // Derivative of the impact-ionisation generation of interval i with
    // respect to density `wrt` at node j (0 unless AVA).
    static double dg(int wrt, int i, int j) {
        auto& c = CB;
        if (!bool(c.AVA) || i < 2 || i > NM) return 0.0;
        // An interval whose field is at or below EAVMIN generates nothing.
        if (std::fabs(c.EFELD(i)) <= c.EAVMIN) return 0.0;
        // Each ionisation coefficient takes the sign of its current, so a negative JN flips the
        // electron term.
        const double an = c.JN(i) < 0 ? -std::fabs(sim::ALPHAN(i)) : std::fabs(sim::ALPHAN(i));
        const double ap = c.JP(i) < 0 ? -std::fabs(sim::ALPHAP(i)) : std::fabs(sim::ALPHAP(i));
        return an * dj(0, wrt, i, j) + ap * dj(1, wrt, i, j);
    }

    // Dense derivative of continuity row r (eq 0 electron, 1 hole) with
    // respect to density `wrt` at node col.
    double dense(int eq, int wrt, int r, int col) const {
        auto& c = CB;
        const double sign = eq == 0 ? 1.0 : -1.0;
        // Row r takes the current of interval r + 1 (nodes r, r + 1) minus that of interval r
        // (nodes r - 1, r), so three nodes enter; the hole row has the opposite sign.
        double d = sign * c.CDIV(r) * (dj(eq, wrt, r + 1, col) - dj(eq, wrt, r, col));
        // Generation of both intervals next to node r enters either row with the same sign.
        d += dg(wrt, r, col) + dg(wrt, r + 1, col);
        if (col == r) d += local[eq * 2 + wrt][r];
        return d;
    }

    void expect_matrix_matches() {
        auto& c = CB;
        sim::BandArray* band[2][2] = {{&c.DFNDN, &c.DFNDP}, {&c.DFPDN, &c.DFPDP}};
        for (int eq = 0; eq < 2; ++eq)
            for (int wrt = 0; wrt < 2; ++wrt)
                for (int r = 1; r <= NM; ++r)
                    for (int col = std::max(1, r - 1); col <= std::min(NM, r + 1); ++col) {
                        const double want = dense(eq, wrt, r, col);
                        // col - r + 2 maps nodes r - 1, r, r + 1 to band columns 1, 2, 3; the
                        // relative tolerance holds the check to rounding at any size.
                        EXPECT_NEAR((*band[eq][wrt])(r, col - r + 2), want, 1e-12 * (1.0 + std::fabs(want)))
                            << "eq " << eq << " wrt " << wrt << " row " << r << " node " << col;
                    }
        // The field derivatives of both currents of interval i give its field diagonal with the
        // displacement term BDFS0*EPSZ, the right-field coupling of row i - 1 and the left-field
        // coupling of row i, with the hole entries of opposite sign.
        for (int i = 2; i <= NM; ++i) {
            const double djnde =
                c.MUN(i) * ((sim::DCNR(i) * c.N(i) - sim::DCNL(i) * c.N(i - 1)) * 1.6021892e-7 + sim::HFDN(i));
            const double djpde =
                c.MUP(i) * ((sim::DCPL(i) * c.P(i - 1) - sim::DCPR(i) * c.P(i)) * 1.6021892e-7 + sim::HFDP(i));
            const double tol = 1e-12;
            EXPECT_NEAR(c.DFEDE(i), djnde + djpde + sim::STEPW.BDFS0 * c.EPSZ(i), tol * std::fabs(c.DFEDE(i)));
            // The 1e-300 keeps the tolerance above zero when an entry is exactly zero.
            EXPECT_NEAR(c.DFNDER(i - 1), c.CDIV(i - 1) * djnde, tol * std::fabs(c.DFNDER(i - 1)) + 1e-300);
            EXPECT_NEAR(c.DFPDER(i - 1), -c.CDIV(i - 1) * djpde, tol * std::fabs(c.DFPDER(i - 1)) + 1e-300);
            EXPECT_NEAR(c.DFNDEL(i), -c.CDIV(i) * djnde, tol * std::fabs(c.DFNDEL(i)) + 1e-300);
            EXPECT_NEAR(c.DFPDEL(i), c.CDIV(i) * djpde, tol * std::fabs(c.DFPDEL(i)) + 1e-300);
            // The field row reaches the densities only through the currents, so its density
            // entries are dJN + dJP at the left and right nodes.
            EXPECT_DOUBLE_EQ(c.DFEDNL(i), dj(0, 0, i, i - 1) + dj(1, 0, i, i - 1));
            EXPECT_DOUBLE_EQ(c.DFEDNR(i), dj(0, 0, i, i) + dj(1, 0, i, i));
            EXPECT_DOUBLE_EQ(c.DFEDPL(i), dj(0, 1, i, i - 1) + dj(1, 1, i, i - 1));
            EXPECT_DOUBLE_EQ(c.DFEDPR(i), dj(0, 1, i, i) + dj(1, 1, i, i));
        }
    }

    void expect_outside_untouched() {
        auto& c = CB;
        for (sim::BandArray* b : {&c.DFNDN, &c.DFNDP, &c.DFPDN, &c.DFPDP}) {
            // Rows 1 and NM have no node beyond the end, so these band corners must not be
            // written.
            EXPECT_EQ((*b)(1, 1), 777.0);
            EXPECT_EQ((*b)(NM, 3), 888.0);
        }
        EXPECT_EQ(c.DFNDEL(1), 555.0);
        EXPECT_EQ(c.DFPDEL(1), 555.0);
        EXPECT_EQ(c.DFNDER(NM), 666.0);
        EXPECT_EQ(c.DFPDER(NM), 666.0);
    }
};

TEST_F(TransientNewtonMatrix, CurrentAndFieldCouplingsAreTheDerivativesOfTheRows) {
    sim::step_newton_matrix();
    expect_matrix_matches();
    expect_outside_untouched();
}

TEST_F(TransientNewtonMatrix, ImpactIonisationEntersBothRowsOfBothNodes) {
    auto& c = CB;
    c.AVA = true;
    c.EAVMIN = 1e4;
    for (int i = 2; i <= NM; ++i) {
        // interval 3 stays below the threshold; signs of field and currents vary
        c.EFELD(i) = (i == 3 ? 5e3 : val(i, 30, 2e4, 2e5)) * (i % 2 ? -1.0 : 1.0);
        // JN is negative at interval 4 and JP at 5, so both sign branches of dg are used.
        c.JN(i) = val(i, 31, 1.0, 100.0) * (i == 4 ? -1.0 : 1.0);
        c.JP(i) = val(i, 32, 1.0, 100.0) * (i == 5 ? -1.0 : 1.0);
        sim::ALPHAN(i) = val(i, 33, 1e-3, 1e-2);
        sim::ALPHAP(i) = val(i, 34, 1e-3, 1e-2);
    }
    sim::step_newton_matrix();
    expect_matrix_matches();
    expect_outside_untouched();
}

TEST_F(TransientNewtonMatrix, ZeroFieldRowEndsTheRunNamingTheLowestInterval) {
    auto& c = CB;
    // With BDFS0 = 0 and all field derivatives of intervals 3 and 5 zero, DFEDE is zero exactly
    // there.
    sim::STEPW.BDFS0 = 0.0;
    for (int i : {3, 5}) {
        sim::DCNR(i) = sim::DCNL(i) = sim::DCPL(i) = sim::DCPR(i) = 0.0;
        sim::HFDN(i) = sim::HFDP(i) = 0.0;
    }
    testsupport::ConsoleCapture console("\n");
    int status = -1;
    try {
        sim::step_newton_matrix();
        ADD_FAILURE() << "returned";
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    // The run stops with status 4 after naming interval 3, and interval 5 is never reported, so
    // the stop comes at the lowest zero interval; NMAX is left as it was.
    EXPECT_EQ(status, 4);
    const std::string out = console.output();
    EXPECT_NE(out.find("\n DFEDE(   3) in subroutine UPDATE is zero\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("DFEDE(   5)"), std::string::npos);
    EXPECT_EQ(c.NMAX, NM);
}

}  // namespace

}  // namespace newton_matrix_test
