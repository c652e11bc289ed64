// The closing stage of a Newton pass, checked against a dense solve of the
// whole system: the node rows, the interval field rows and the circuit row
// that ties the change of the total current density to the diode voltage.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/avalan.h"
#include "simulator/transient/update_stages.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace coupled_solve_test {

namespace {

using sim::CB;

// Node count for every system here; fields live on intervals 1..NM+1, so field arrays reach index
// NM+1.
constexpr int NM = 7;

// Returns a repeatable pseudo-random value in [lo, hi): fmod keeps the fractional part of the
// scaled sine in (-1, 1) and fabs folds it to [0, 1), so the same (i, salt) always gives the same
// number and each array uses its own salt.
double val(int i, int salt, double lo, double hi) {
    const double u = std::fmod(std::sin(12.9898 * i + 78.233 * salt) * 43758.5453, 1.0);
    return lo + (hi - lo) * std::fabs(u);
}

// Dense Gaussian elimination with partial pivoting.
std::vector<double> dense_solve(std::vector<std::vector<double>> a, std::vector<double> b) {
    const int n = int(b.size());
    for (int k = 0; k < n; ++k) {
        // Before eliminating column k, row k is swapped with the row below it that has the largest
        // |a[r][k]|; b is swapped along with it so the equations stay paired.
        int p = k;
        for (int r = k + 1; r < n; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
        std::swap(a[k], a[p]);
        std::swap(b[k], b[p]);
        for (int r = k + 1; r < n; ++r) {
            const double f = a[r][k] / a[k][k];
            for (int cc = k; cc < n; ++cc) a[r][cc] -= f * a[k][cc];
            b[r] -= f * b[k];
        }
    }
    std::vector<double> x(n);
    // Back substitution from the last row upward, using the x[cc] with cc > k that are already
    // solved; a and b are by-value copies, so the caller's matrix is left untouched.
    for (int k = n - 1; k >= 0; --k) {
        double s = b[k];
        for (int cc = k + 1; cc < n; ++cc) s -= a[k][cc] * x[cc];
        x[k] = s / a[k][k];
    }
    return x;
}

class TransientCoupledSolve : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    // Each test starts from a reset simulator; error output goes to the screen unit, AVA is off,
    // and DJDU = 0 leaves the circuit decoupled unless a test sets it.
    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::RESULT_FILES_OWNED = {true, true, true};
        auto& c = CB;
        c.DIALOG = true;
        c.IUERR = c.IUSCR;
        c.DTOUT = 0;
        c.NMAX = NM;
        c.AVA = false;
        sim::STEPW.DJDU = 0.0;
        sim::STEPW.TOLJ = 1e-10;
    }

    // A diagonally dominant system whose solution is of order one, on
    // densities of order 1e3, so no correction is limited.
    void fill_system() {
        auto& c = CB;
        for (int i = 1; i <= NM; ++i) {
            c.N(i) = val(i, 1, 1e3, 2e3);
            c.P(i) = val(i, 2, 1e3, 2e3);
            c.CDIV(i) = val(i, 3, 0.5, 2.0);
            c.FN(i) = val(i, 4, -5.0, 5.0);
            c.FP(i) = val(i, 5, -5.0, 5.0);
            for (int col = 1; col <= 3; col += 2) {
                c.DFNDN(i, col) = val(i, 10 + col, -1.0, 1.0);
                c.DFNDP(i, col) = val(i, 20 + col, -0.5, 0.5);
                c.DFPDN(i, col) = val(i, 30 + col, -0.5, 0.5);
                c.DFPDP(i, col) = val(i, 40 + col, -1.0, 1.0);
            }
            // The centre band entries (8..12, and -(8..12) for DFPDP) outweigh the off-band
            // entries of magnitude at most 1, which keeps the node blocks diagonally dominant.
            c.DFNDN(i, 2) = val(i, 12, 8.0, 12.0);
            c.DFNDP(i, 2) = val(i, 22, -1.0, 1.0);
            c.DFPDN(i, 2) = val(i, 32, -1.0, 1.0);
            c.DFPDP(i, 2) = -val(i, 42, 8.0, 12.0);
            c.DFNDEL(i) = val(i, 50, -1.0, 1.0);
            c.DFNDER(i) = val(i, 51, -1.0, 1.0);
            c.DFPDEL(i) = val(i, 52, -1.0, 1.0);
            c.DFPDER(i) = val(i, 53, -1.0, 1.0);
        }
        for (int i = 2; i <= NM; ++i) {
            sim::FE(i) = val(i, 60, -3.0, 3.0);
            // Field diagonals of magnitude 6..9 whose sign alternates, negative at odd i, so the
            // field rows do not all share one sign.
            c.DFEDE(i) = val(i, 61, 6.0, 9.0) * (i % 2 ? -1.0 : 1.0);
            c.DFEDNL(i) = val(i, 62, -1.0, 1.0);
            c.DFEDNR(i) = val(i, 63, -1.0, 1.0);
            c.DFEDPL(i) = val(i, 64, -1.0, 1.0);
            c.DFEDPR(i) = val(i, 65, -1.0, 1.0);
        }
        for (int i = 1; i <= NM + 1; ++i) {
            c.DX(i) = val(i, 70, 0.5, 1.5);
            c.EFELD(i) = val(i, 71, -1e4, 1e4);
        }
        // A nonzero FE(1) lets expect_update_matches show that the stage writes 0 there.
        sim::FE(1) = 123.0;
    }

    // The corrections x, y, e and DJ of the coupled system, solved densely;
    // dfnde_extra holds field-derivative terms to add to all four couplings.
    std::vector<double> reference(const std::vector<double>& dgde) {
        auto& c = CB;
        // Unknown layout for n = 7: x at 0..6, y at 7..13, e(2)..e(7) at 14..19, DJ at 20, 21 in
        // all; field row i also uses index ie + i.
        const int n = NM, size = 3 * n;
        const int ix = 0, iy = n, ie = 2 * n - 2, idj = 3 * n - 1;  // e(i) at ie + i
        std::vector<std::vector<double>> a(size, std::vector<double>(size, 0.0));
        std::vector<double> b(size, 0.0);
        for (int r = 1; r <= n; ++r) {
            for (int col = std::max(1, r - 1); col <= std::min(n, r + 1); ++col) {
                // Maps neighbour col = r-1, r, r+1 to band column 1, 2, 3.
                const int k = col - r + 2;
                a[ix + r - 1][ix + col - 1] = c.DFNDN(r, k);
                a[ix + r - 1][iy + col - 1] = c.DFNDP(r, k);
                a[iy + r - 1][ix + col - 1] = c.DFPDN(r, k);
                a[iy + r - 1][iy + col - 1] = c.DFPDP(r, k);
            }
            // e(1) and e(n+1) are boundary fields, not unknowns, so the first node has no left
            // field column and the last node has no right one.
            if (r >= 2) {
                a[ix + r - 1][ie + r] = c.DFNDEL(r) + dgde[r];
                a[iy + r - 1][ie + r] = c.DFPDEL(r) + dgde[r];
            }
            if (r <= n - 1) {
                a[ix + r - 1][ie + r + 1] = c.DFNDER(r) + dgde[r + 1];
                a[iy + r - 1][ie + r + 1] = c.DFPDER(r) + dgde[r + 1];
            }
            b[ix + r - 1] = c.FN(r);
            b[iy + r - 1] = c.FP(r);
        }
        // the contact current densities change with DJ
        a[ix + n - 1][idj] = c.CDIV(n);
        // a[iy] is the row of y(1): the hole density row at the first node couples to DJ through
        // CDIV(1).
        a[iy][idj] = c.CDIV(1);
        for (int i = 2; i <= n; ++i) {
            auto& row = a[ie + i];
            row[ie + i] = c.DFEDE(i);
            row[ix + i - 2] = c.DFEDNL(i);
            row[ix + i - 1] = c.DFEDNR(i);
            row[iy + i - 2] = c.DFEDPL(i);
            row[iy + i - 1] = c.DFEDPR(i);
            // Every field row carries -DJ, so a change of the total current density shifts all
            // interior field equations.
            row[idj] = -1.0;
            b[ie + i] = sim::FE(i);
        }
        // circuit: DJ = DJDU * (integral of the field correction)
        auto& cr = a[idj];
        cr[idj] = 1.0;
        // Interior intervals are weighted by DX(i); the two outer half-widths DX(1) and DX(n+1)
        // are added to e(2) and e(n). With DJDU = 0 the row becomes DJ = 0 and the circuit drops
        // out.
        for (int i = 2; i <= n; ++i) cr[ie + i] = -sim::STEPW.DJDU * c.DX(i);
        cr[ie + 2] += -sim::STEPW.DJDU * 0.5 * c.DX(1);
        cr[ie + n] += -sim::STEPW.DJDU * 0.5 * c.DX(n + 1);
        return dense_solve(a, b);
    }

    // The stage subtracts its corrections, so old minus new must equal the reference z; boundary
    // fields must stay exactly as before.
    void expect_update_matches(const std::vector<double>& z, const std::vector<double>& n0,
                               const std::vector<double>& p0, const std::vector<double>& e0) {
        auto& c = CB;
        const int n = NM;
        for (int i = 1; i <= n; ++i) {
            EXPECT_NEAR(n0[i] - c.N(i), z[i - 1], 1e-9) << "N " << i;
            EXPECT_NEAR(p0[i] - c.P(i), z[n + i - 1], 1e-9) << "P " << i;
        }
        for (int i = 2; i <= n; ++i) EXPECT_NEAR(e0[i] - c.EFELD(i), z[2 * n - 2 + i], 1e-9) << "EFELD " << i;
        EXPECT_EQ(c.EFELD(1), e0[1]);
        EXPECT_EQ(c.EFELD(n + 1), e0[n + 1]);
        EXPECT_EQ(sim::FE(1), 0.0);
    }

    struct Snapshot {
        std::vector<double> n, p, e;
    };
    Snapshot snapshot() {
        // Sized NM+2 so that 1-based indices up to NM+1 fit; index 0 is unused.
        Snapshot s{std::vector<double>(NM + 2), std::vector<double>(NM + 2), std::vector<double>(NM + 2)};
        for (int i = 1; i <= NM; ++i) {
            s.n[i] = CB.N(i);
            s.p[i] = CB.P(i);
        }
        for (int i = 1; i <= NM + 1; ++i) s.e[i] = CB.EFELD(i);
        return s;
    }

    template <class F>
    std::pair<int, std::string> expect_stop(F f) {
        testsupport::ConsoleCapture console("\n");
        // Stays -1 when f returns without a stop, next to the recorded failure.
        int status = -1;
        try {
            f();
            ADD_FAILURE() << "the stage returned";
        } catch (const platform::ProgramStop& stop) {
            status = stop.status;
        }
        return {status, console.output()};
    }
};

// The impact-ionisation field derivatives of the state, as AVALN2 gives them.
std::vector<double> generation_field_terms() {
    std::vector<double> g(NM + 2, 0.0);
    // Without ionisation the generation terms are all zero, which leaves the reference system as
    // filled.
    if (!bool(CB.AVA)) return g;
    sim::AVALN2();
    for (int i = 2; i <= NM; ++i) g[i] = sim::DGDE(i);
    return g;
}

// Turns on impact ionisation: interval 4 gets 5e3, below EAVMIN = 1e4, while the others get
// 1e5..3e5, so fields on both sides of that threshold appear; intervals 3 and 6 (i % 3 == 0) are
// negated.
void set_up_ionisation() {
    auto& c = CB;
    c.AVA = true;
    c.EAVMIN = 1e4;
    c.TREF = 300.0;
    c.ALNTK = 10.0;
    c.ALNEX = -1.2e6;
    c.ALPTK = 20.0;
    c.ALPEX = -2.0e6;
    for (int i = 2; i <= NM; ++i) {
        c.EFELD(i) = (i == 4 ? 5e3 : val(i, 80, 1e5, 3e5)) * (i % 3 ? 1.0 : -1.0);
        c.TEMPZ(i) = 400.0;
        c.JN(i) = val(i, 81, -20.0, 30.0);
        c.JP(i) = val(i, 82, -20.0, 30.0);
        sim::ALPHAN(i) = val(i, 83, 1e-3, 1e-2);
        sim::ALPHAP(i) = val(i, 84, 1e-3, 1e-2);
        sim::DJNDE(i) = val(i, 85, -1e-3, 1e-3);
        sim::DJPDE(i) = val(i, 86, -1e-3, 1e-3);
    }
}

struct SolveCase {
    const char* name;
    double djdu;
    bool ava;
};

class TransientCoupledSolveCases : public TransientCoupledSolve, public ::testing::WithParamInterface<SolveCase> {};

// Builds the system, applies the case's DJDU and ionisation, solves it densely as the reference,
// then runs the stage and compares every node and field correction.
TEST_P(TransientCoupledSolveCases, CorrectionsSolveTheSystemCoupledToTheCircuit) {
    const SolveCase sc = GetParam();
    fill_system();
    if (sc.ava) set_up_ionisation();
    sim::STEPW.DJDU = sc.djdu;
    const std::vector<double> dgde = generation_field_terms();
    const std::vector<double> z = reference(dgde);
    const Snapshot before = snapshot();
    sim::step_coupled_solve();
    expect_update_matches(z, before.n, before.p, before.e);
    // A zero DJDU makes DJ = 0 independent of the fields, so the current search ends after one
    // solve; any coupling needs further iterations.
    if (sc.djdu == 0.0) {
        EXPECT_EQ(CB.ITROOT, 1) << "the plain system needs one solve";
    } else {
        EXPECT_GT(CB.ITROOT, 1);
        // the circuit row holds for the applied corrections
        EXPECT_GT(std::fabs(z.back()), 1e-3) << "the case must exercise the current loop";
    }
}

// Empty prefix; each instance takes the case name as its test name.
INSTANTIATE_TEST_SUITE_P(, TransientCoupledSolveCases,
                         ::testing::Values(SolveCase{"CurrentSource", 0.0, false},
                                           SolveCase{"VoltageCoupled", -0.8, false},
                                           SolveCase{"StiffCircuit", 35.0, false},
                                           SolveCase{"WithIonisation", 0.6, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransientCoupledSolve, DensityCorrectionsAreLimitedToAFactorOfTwenty) {
    auto& c = CB;
    fill_system();
    // decoupled identity system: the corrections are the right-hand sides
    for (int i = 1; i <= NM; ++i) {
        for (sim::BandArray* b : {&c.DFNDN, &c.DFNDP, &c.DFPDN, &c.DFPDP})
            for (int col = 1; col <= 3; ++col) (*b)(i, col) = 0.0;
        c.DFNDN(i, 2) = c.DFPDP(i, 2) = 1.0;
        c.DFNDEL(i) = c.DFNDER(i) = c.DFPDEL(i) = c.DFPDER(i) = 0.0;
        c.N(i) = 100.0;
        c.P(i) = 40.0;
    }
    c.FN(1) = 100.0;    // would empty the node
    c.FN(2) = -1e4;     // a rise to 101 times
    c.FN(3) = 90.0;     // within the limits
    c.FN(4) = -1900.0;  // exactly 20 times
    c.FP(1) = -800.0;
    c.FP(2) = 39.0;
    c.FP(3) = -10.0;
    c.FP(4) = 38.0;
    sim::step_coupled_solve();
    // N = 100: 100-100 = 0 clamps to 5, 100+10000 clamps to 2000, 100-90 = 10 is kept, 100+1900 =
    // 2000 is exactly the upper limit.
    EXPECT_DOUBLE_EQ(c.N(1), 5.0);
    EXPECT_DOUBLE_EQ(c.N(2), 2000.0);
    EXPECT_DOUBLE_EQ(c.N(3), 10.0);
    EXPECT_DOUBLE_EQ(c.N(4), 2000.0);
    // P = 40: 40+800 = 840 clamps to 800, 40-39 = 1 clamps to 2, 40+10 = 50 is kept, 40-38 = 2 is
    // exactly the lower limit.
    EXPECT_DOUBLE_EQ(c.P(1), 800.0);
    EXPECT_DOUBLE_EQ(c.P(2), 2.0);
    EXPECT_DOUBLE_EQ(c.P(3), 50.0);
    EXPECT_DOUBLE_EQ(c.P(4), 2.0);
}

TEST_F(TransientCoupledSolve, StagnatingCurrentSearchAppliesTheLastSolve) {
    fill_system();
    // no circuit response and a tolerance nothing meets: the root step
    // returns the same DJ, which ends the search after one solve
    sim::STEPW.DJDU = 0.0;
    // A negative tolerance can never be met by an absolute error, so only the unchanged DJ can end
    // the search.
    sim::STEPW.TOLJ = -1.0;
    const std::vector<double> z = reference(std::vector<double>(NM + 2, 0.0));
    const Snapshot before = snapshot();
    sim::step_coupled_solve();
    EXPECT_EQ(CB.ITROOT, 1);
    expect_update_matches(z, before.n, before.p, before.e);
}

TEST_F(TransientCoupledSolve, CurrentLoopWithoutSolutionEndsTheRunAfter25Iterations) {
    auto& c = CB;
    fill_system();
    // field rows decoupled from the densities and a circuit response of
    // slope one: V(DJ) = DJ + b has no fixed point
    for (int i = 2; i <= NM; ++i) {
        c.DFEDE(i) = 1.0;
        c.DFEDNL(i) = c.DFEDNR(i) = c.DFEDPL(i) = c.DFEDPR(i) = 0.0;
        sim::FE(i) = 1.0;
    }
    // Equal widths of 1/NM make the eight circuit weights sum to 1, so with unit field rows the
    // response has slope exactly DJDU = 1.
    for (int i = 1; i <= NM + 1; ++i) c.DX(i) = 1.0 / NM;
    sim::STEPW.DJDU = 1.0;
    sim::STEPW.TOLJ = -1.0;
    const auto [status, out] = expect_stop([] { sim::step_coupled_solve(); });
    EXPECT_EQ(status, 4);
    // 25 iterations pass before the stop, leaving the counter at 26.
    EXPECT_EQ(c.ITROOT, 26);
    const auto blank = out.find("  \n  Solution of the coupled linear equations");
    ASSERT_NE(blank, std::string::npos) << out;
    // blank+3 skips the blank line, so the next newline found ends the "Solution of ..." line; the
    // line after it must be the closing text of the message.
    const auto second = out.find('\n', blank + 3);
    const std::string next = "\n  in subroutine UPDATE does not converge.";
    EXPECT_EQ(out.compare(second, next.size(), next), 0) << out;
}

TEST_F(TransientCoupledSolve, SingularBlockEndsTheRunInTheBlockSolver) {
    auto& c = CB;
    fill_system();
    // the block of node 1, untouched by the elimination, has determinant 0
    c.DFNDER(1) = c.DFPDER(1) = 0.0;
    c.DFNDN(1, 2) = 2.0;
    c.DFNDP(1, 2) = 4.0;
    c.DFPDN(1, 2) = 1.0;
    // Block determinant 2·2 - 4·1 = 0.
    c.DFPDP(1, 2) = 2.0;
    const auto [status, out] = expect_stop([] { sim::step_coupled_solve(); });
    EXPECT_EQ(status, 4);
    EXPECT_NE(out.find("Determinant in subroutine GLMAT2 is zero, L=   1"), std::string::npos) << out;
    EXPECT_NE(out.find("Call from subroutine GLMAT2 in subroutine UPDATE"), std::string::npos) << out;
}

TEST_F(TransientCoupledSolve, ZeroFieldRowIsReportedBeforeAnySolve) {
    auto& c = CB;
    fill_system();
    c.DFEDE(4) = 0.0;
    const double n3 = c.N(3);
    const auto [status, out] = expect_stop([] { sim::step_coupled_solve(); });
    EXPECT_EQ(status, 4);
    EXPECT_NE(out.find(" DFEDE(   4) in subroutine UPDATE is zero"), std::string::npos) << out;
    // N(3) is unchanged, so the zero DFEDE(4) is caught before any density is updated.
    EXPECT_EQ(c.N(3), n3);
}

// ---- Rejection of an attempt

class TransientNewtonReject : public ::testing::Test {
protected:
    // The current level and the saved level 1 hold different values at every index, so any copy
    // from level 1 shows up; CONVGD starts false.
    void SetUp() override {
        testsupport::fresh_simulator_state();
        auto& c = CB;
        c.NMAX = NM;
        for (int i = 1; i <= NM + 1; ++i) {
            c.N(i) = 1.0 + i;
            c.P(i) = 2.0 + i;
            c.EFELD(i) = 3.0 + i;
            c.TNODE(i) = 400.0 + i;
            c.TEMPLI(i) = 410.0 + i;
            c.TEMPRE(i) = 420.0 + i;
            c.N1(i) = 11.0 + i;
            c.P1(i) = 12.0 + i;
            c.EFELD1(i) = 13.0 + i;
            c.TNODE1(i) = 300.0 + i;
            c.TEMPLI1(i) = 310.0 + i;
            c.TEMPRE1(i) = 320.0 + i;
        }
        c.CONVGD = false;
    }
};

TEST_F(TransientNewtonReject, FirstStepRestoresLevelOne) {
    auto& c = CB;
    // TOLD1 = 0 marks the first step; level 1 must be copied back for nodes 1..NMAX while T stays.
    c.TOLD1 = 0.0;
    c.T = 0.01;
    sim::step_reject();
    for (int i = 1; i <= NM; ++i) {
        EXPECT_EQ(c.N(i), c.N1(i));
        EXPECT_EQ(c.P(i), c.P1(i));
        EXPECT_EQ(c.EFELD(i), c.EFELD1(i));
        EXPECT_EQ(c.TNODE(i), c.TNODE1(i));
        EXPECT_EQ(c.TEMPLI(i), c.TEMPLI1(i));
        EXPECT_EQ(c.TEMPRE(i), c.TEMPRE1(i));
    }
    // Index NM+1 keeps its own values: N = 1+(NM+1) and EFELD = 3+(NM+1).
    EXPECT_EQ(c.N(NM + 1), 2.0 + NM) << "only nodes 1..NMAX";
    EXPECT_EQ(c.EFELD(NM + 1), 4.0 + NM);
    EXPECT_FALSE(bool(c.CONVGD));
    EXPECT_EQ(c.T, 0.01);
}

TEST_F(TransientNewtonReject, LaterStepRestoresNothing) {
    auto& c = CB;
    // With both earlier times nonzero, no array is copied back and T is kept.
    c.TOLD1 = 0.3;
    c.TOLD2 = 0.2;
    c.T = 0.4;
    sim::step_reject();
    for (int i = 1; i <= NM; ++i) {
        EXPECT_EQ(c.N(i), 1.0 + i);
        EXPECT_EQ(c.EFELD(i), 3.0 + i);
        EXPECT_EQ(c.TNODE(i), 400.0 + i);
    }
    EXPECT_EQ(c.T, 0.4);
    EXPECT_FALSE(bool(c.CONVGD));
}

TEST_F(TransientNewtonReject, SecondStepReturnsToTimeZero) {
    auto& c = CB;
    c.TOLD1 = 0.1;
    // TOLD2 = 0 with TOLD1 = 0.1 is the second step; T is expected to return to 0.
    c.TOLD2 = 0.0;
    c.T = 0.2;
    sim::step_reject();
    EXPECT_EQ(c.T, 0.0);
    EXPECT_FALSE(bool(c.CONVGD));
}

}  // namespace

}  // namespace coupled_solve_test
