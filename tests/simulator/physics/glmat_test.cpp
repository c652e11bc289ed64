/*
 * Checks the banded solvers GLMAT1, GLMAT2, GLMAT2_FACTOR and GLMAT2_SOLVE on systems whose
 * solution is known, because each right-hand side is built by multiplying a chosen vector through
 * the band. It also checks how a vanishing pivot or singular block is reported: the run ends with
 * status 4 and a message that names the band element or row and the caller's six-character name.
 * Each band is stored column-major with leading dimension LD. Column 1 holds the coupling to the
 * previous row, column 2 the diagonal and column 3 the coupling to the next row. The fixture sends
 * errors to the captured screen, and expect_stop turns the run's end into a returned status.
 */
#include "simulator/physics/glmat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/prgend.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace glmat_test {

namespace {

using sim::CB;

// Leading dimension of every band and vector. It allows rows 1..8, so a test can put rows before
// N1 or after N2 and prove that they are left untouched.
constexpr int LD = 8;

struct Band {
    std::vector<double> a = std::vector<double>(3 * LD, 0.0);
    // 1-based access: element (i, col) sits at (i-1) + (col-1)*LD, so column 1 starts at a[0],
    // column 2 at a[LD] and column 3 at a[2*LD].
    double& operator()(int i, int col) { return a[(i - 1) + (col - 1) * LD]; }
};

// Row i of the band times x.
double band_times(Band& m, const std::vector<double>& x, int i, int n1, int n2) {
    double s = m(i, 2) * x[i - 1];
    // The first row N1 has no left neighbour and the last row N2 no right one, so those terms are
    // skipped.
    if (i > n1) s += m(i, 1) * x[i - 2];
    if (i < n2) s += m(i, 3) * x[i];
    return s;
}

// A well-conditioned 2x2-block band of n rows.
void fill_blocks(Band& nn, Band& np, Band& pn, Band& pp, int n) {
    for (int i = 1; i <= n; ++i) {
        // The diagonals (5+i and 6-0.2*i) are large against every other entry of their row in both
        // blocks, so no 2x2 block turns singular for the sizes used (n up to 7).
        nn(i, 1) = 0.3 * i;
        nn(i, 2) = 5.0 + i;
        nn(i, 3) = -0.7;
        np(i, 1) = 0.2;
        np(i, 2) = 1.5;
        np(i, 3) = 0.1 * i;
        pn(i, 1) = -0.4;
        pn(i, 2) = -1.0 + 0.1 * i;
        pn(i, 3) = 0.25;
        pp(i, 1) = 0.5;
        pp(i, 2) = 6.0 - 0.2 * i;
        pp(i, 3) = -0.3;
    }
}

class BandedSolvers : public ::testing::Test {
protected:
    testsupport::TempDrive drive;

    void SetUp() override {
        testsupport::fresh_simulator_state();
        sim::RESULT_FILES_OWNED = {true, true, true};
        CB.DIALOG = true;
        // Errors go to the screen unit, which the ConsoleCapture in expect_stop reads.
        CB.IUERR = CB.IUSCR;
        CB.DTOUT = 0;  // no final picture when a solver ends the run
    }

    // Runs f, which must end the run; returns the exit status and the screen.
    template <class F>
    std::pair<int, std::string> expect_stop(F f) {
        testsupport::ConsoleCapture console("\n");
        int status = -1;
        try {
            f();
            // Reached only if f returns normally; status then stays -1, so the caller's status
            // check fails as well.
            ADD_FAILURE() << "the solver returned";
        } catch (const platform::ProgramStop& stop) {
            // ProgramStop carries the exit status of the run's end; any other exception propagates
            // and fails the test.
            status = stop.status;
        }
        return {status, console.output()};
    }
};

TEST_F(BandedSolvers, TridiagonalSolveGivesTheSolutionAndKeepsTheOffDiagonals) {
    // Rows 2..7 of an unsymmetric system with a known solution.
    const int n1 = 2, n2 = 7;
    Band m;
    std::vector<double> x(LD), rhs(LD, 0.0);
    for (int i = n1; i <= n2; ++i) {
        m(i, 1) = -1.0 - 0.1 * i;
        m(i, 2) = 4.0 + 0.3 * i;
        m(i, 3) = -0.5 + 0.05 * i;
        // sin(1+i) over rows 2..7 gives distinct values of mixed sign; rhs = M*x, so the solve
        // must return x.
        x[i - 1] = std::sin(1.0 + i);
    }
    for (int i = n1; i <= n2; ++i) rhs[i - 1] = band_times(m, x, i, n1, n2);
    const Band original = m;
    int lines = 16;
    // Solves in place: rhs comes back as the solution. Only columns 1 and 3 are checked
    // afterwards, so the diagonal may hold elimination results.
    sim::GLMAT1(rhs.data(), m.a.data(), CB.IUERR, n1, n2, LD, lines, CB.TINY, CB.IUPROT, "TEST  ");
    for (int i = n1; i <= n2; ++i) EXPECT_NEAR(rhs[i - 1], x[i - 1], 1e-14) << "row " << i;
    for (int i = n1; i <= n2; ++i) {
        // Offset (i-1) is column 1 and offset (i-1)+2*LD is column 3.
        EXPECT_EQ(m.a[(i - 1)], original.a[(i - 1)]);
        EXPECT_EQ(m.a[(i - 1) + 2 * LD], original.a[(i - 1) + 2 * LD]);
    }
    EXPECT_EQ(rhs[0], 0.0);  // rows outside N1..N2 untouched
    // No message was written, so the page line counter is unchanged.
    EXPECT_EQ(lines, 16);
}

TEST_F(BandedSolvers, SingleRowOnlyDivides) {
    for (int n2 : {3, 2}) {  // N2 = N1 and N2 < N1: only row N1
        Band m;
        m(3, 1) = 7.0;
        m(3, 2) = 4.0;
        m(3, 3) = 9.0;
        std::vector<double> rhs(LD, 1.0);
        rhs[2] = 10.0;
        int lines = 16;
        sim::GLMAT1(rhs.data(), m.a.data(), CB.IUERR, 3, n2, LD, lines, CB.TINY, CB.IUPROT, "TEST  ");
        // With one row the off-diagonals 7 and 9 are ignored: 10 / 4 = 2.5, and rows 2 and 4 keep
        // their 1.0.
        EXPECT_EQ(rhs[2], 2.5);
        EXPECT_EQ(rhs[1], 1.0);
        EXPECT_EQ(rhs[3], 1.0);
    }
}

TEST_F(BandedSolvers, PivotAtTheThresholdFailsAndJustAbovePasses) {
    const double eps = 1e-10;
    {
        Band m;
        m(1, 2) = 2e-10;
        std::vector<double> rhs(LD, 1.0);
        int lines = 16;
        sim::GLMAT1(rhs.data(), m.a.data(), CB.IUERR, 1, 1, LD, lines, eps, CB.IUPROT, "TEST  ");
        // A pivot of 2e-10 lies above eps = 1e-10 and is used: 1 / 2e-10 = 5e9.
        EXPECT_DOUBLE_EQ(rhs[0], 5e9);
    }
    Band m;
    // A pivot exactly equal to eps counts as zero, so the run ends and element (1,2) of the band
    // is named.
    m(1, 2) = eps;
    std::vector<double> rhs(LD, 1.0);
    int lines = 16;
    auto [status, screen] = expect_stop(
        [&] { sim::GLMAT1(rhs.data(), m.a.data(), CB.IUERR, 1, 1, LD, lines, eps, CB.IUPROT, "TEST  "); });
    EXPECT_EQ(status, 4);
    EXPECT_NE(screen.find("\n DFNDN(   1,2) is zero in subroutine GLMAT1\n"), std::string::npos) << screen;
}

TEST_F(BandedSolvers, ZeroPivotAfterEliminationNamesItsRowAndTheCaller) {
    // Row 5's pivot vanishes after the elimination of row 4; no row exchange.
    Band m;
    for (int i = 1; i <= 6; ++i) {
        m(i, 1) = 1.0;
        m(i, 2) = 2.0;
        m(i, 3) = 1.0;
    }
    // Rows 1..4 eliminate with pivots 2, 1.5, 4/3 and 1.25. Row 5 has a zero diagonal and zero
    // coupling to row 4, so its pivot stays 0 and it is the first row to fail.
    m(5, 2) = 0.0;
    m(5, 1) = 0.0;
    std::vector<double> rhs(LD, 1.0);
    int lines = 16;
    auto [status, screen] = expect_stop(
        [&] { sim::GLMAT1(rhs.data(), m.a.data(), CB.IUERR, 1, 6, LD, lines, CB.TINY, CB.IUPROT, "NULLW "); });
    EXPECT_EQ(status, 4);
    // rfind with position 0 matches only at the start, so the message must be the first thing on
    // the screen.
    EXPECT_EQ(screen.rfind("\n DFNDN(   5,2) is zero in subroutine GLMAT1\n"
                           " Call from subroutine GLMAT1 in subroutine NULLW \n",
                           0),
              0u)
        << screen;
    EXPECT_NE(screen.find(" program end, TYP =  4"), std::string::npos);
}

TEST_F(BandedSolvers, FailureOnTheProtocolAnnouncesItsLines) {
    platform::OpenSpec prot;
    prot.name = "C:\\Kavro_win\\Kavro-output.dat";
    prot.status = platform::FileStatus::Replace;
    // Opens the protocol unit on the test drive, replacing any earlier file, so the failure can be
    // read back from it.
    ASSERT_EQ(platform::open_unit(CB.IUPROT, prot), 0);
    CB.DIALOG = false;
    // With dialog off, the message goes only to the protocol file, which uses CR LF line ends and
    // a form feed at a page break.
    CB.IUERR = CB.IUPROT;
    Band m;
    // An all-zero band: the pivot of row 1 is zero at once.
    std::vector<double> rhs(LD, 1.0);
    int lines = 103;
    auto [status, screen] = expect_stop(
        [&] { sim::GLMAT1(rhs.data(), m.a.data(), CB.IUERR, 1, 1, LD, lines, CB.TINY, CB.IUPROT, "TDYN  "); });
    EXPECT_EQ(status, 4);
    EXPECT_EQ(lines, 5);  // 103 + 3 passes 104: a new page
    const std::string prot_text = drive.read_file("C:\\Kavro_win\\Kavro-output.dat");
    EXPECT_NE(prot_text.find("\f\r\n\r\n DFNDN(   1,2) is zero in subroutine GLMAT1\r\n"
                             " Call from subroutine GLMAT1 in subroutine TDYN  \r\n"),
              std::string::npos)
        << prot_text;
}

// Dense check of the 2x2-block system: first equation ANN*U1 + ANP*U2, second
// APN*U1 + APP*U2, couplings in columns 1 and 3.
TEST_F(BandedSolvers, BlockSolveGivesTheSolution) {
    // n = 1 has no couplings, n = 2 has one per row and n = 6 has interior rows with both
    // neighbours.
    for (int n : {1, 2, 6}) {
        Band nn, np, pn, pp;
        std::vector<double> u1(LD, 0.0), u2(LD, 0.0), f1(LD, 0.0), f2(LD, 0.0);
        fill_blocks(nn, np, pn, pp, n);
        for (int i = 1; i <= n; ++i) {
            u1[i - 1] = std::cos(0.7 * i);
            u2[i - 1] = 1.0 / (1.0 + i);
        }
        // Builds F = A*U in the block layout the solver reads, skipping column 1 in row 1 and
        // column 3 in row n.
        for (int i = 1; i <= n; ++i) {
            double s1 = nn(i, 2) * u1[i - 1] + np(i, 2) * u2[i - 1];
            double s2 = pn(i, 2) * u1[i - 1] + pp(i, 2) * u2[i - 1];
            if (i > 1) {
                s1 += nn(i, 1) * u1[i - 2] + np(i, 1) * u2[i - 2];
                s2 += pn(i, 1) * u1[i - 2] + pp(i, 1) * u2[i - 2];
            }
            if (i < n) {
                s1 += nn(i, 3) * u1[i] + np(i, 3) * u2[i];
                s2 += pn(i, 3) * u1[i] + pp(i, 3) * u2[i];
            }
            f1[i - 1] = s1;
            f2[i - 1] = s2;
        }
        int lines = 16;
        // Solves in place: f1 and f2 come back as U1 and U2.
        sim::GLMAT2(f1.data(), nn.a.data(), np.a.data(), f2.data(), pn.a.data(), pp.a.data(), CB.IUERR, n, LD,
                    lines, CB.TINY, CB.ONE, CB.IUPROT, "ANF   ");
        for (int i = 1; i <= n; ++i) {
            EXPECT_NEAR(f1[i - 1], u1[i - 1], 1e-14) << "n=" << n << " row " << i;
            EXPECT_NEAR(f2[i - 1], u2[i - 1], 1e-14) << "n=" << n << " row " << i;
        }
    }
}

TEST_F(BandedSolvers, SingularBlockReportsItsDiagonalAfterElimination) {
    // Row 2's block is singular after row 1 has been eliminated into it.
    Band nn, np, pn, pp;
    const int n = 3;
    for (int i = 1; i <= n; ++i) {
        nn(i, 2) = 2.0;
        pp(i, 2) = 2.0;
    }
    nn(2, 1) = 2.0;  // couples row 2 to node 1: DFNDN(2,2) becomes 2 - 2*0.5*2 = 0
    nn(1, 3) = 2.0;
    std::vector<double> f1(LD, 1.0), f2(LD, 1.0);
    int lines = 16;
    auto [status, screen] = expect_stop([&] {
        sim::GLMAT2(f1.data(), nn.a.data(), np.a.data(), f2.data(), pn.a.data(), pp.a.data(), CB.IUERR, n, LD,
                    lines, CB.TINY, CB.ONE, CB.IUPROT, "UPDATE");
    });
    EXPECT_EQ(status, 4);
    // Row 2's block becomes diag(0, 2) with zero cross terms, so its determinant is 0; the message
    // prints all four entries and L = 2.
    EXPECT_EQ(screen.rfind("\n Determinant in subroutine GLMAT2 is zero, L=   2\n"
                          " DFNDN= 0.00000D+00   DFNDP= 0.00000D+00\n"
                          " DFPDN= 0.00000D+00   DFPDP= 2.00000D+00\n"
                          " Call from subroutine GLMAT2 in subroutine UPDATE\n",
                           0),
              0u)
        << screen;
}

// One factorisation solved for several right-hand sides gives, bit for bit,
// what a whole GLMAT2 gives for each of them.
TEST_F(BandedSolvers, FactorisationOnceThenSolvesMatchWholeSolves) {
    for (int n : {1, 2, 7}) {
        Band nn, np, pn, pp;
        fill_blocks(nn, np, pn, pp, n);
        const Band nn0 = nn, np0 = np, pn0 = pn, pp0 = pp;
        // Four values per row, written by the factorisation and read by GLMAT2_SOLVE.
        std::vector<double> inv(4 * LD);
        int lines = 16;
        // Factors the bands in place; nn..pp keep the factored form for GLMAT2_SOLVE, while
        // nn0..pp0 keep the originals.
        sim::GLMAT2_FACTOR(inv.data(), nn.a.data(), np.a.data(), pn.a.data(), pp.a.data(), CB.IUERR, n, LD, lines,
                           CB.TINY, CB.ONE, CB.IUPROT, "UPDATE");
        for (int rhs = 0; rhs < 2; ++rhs) {
            std::vector<double> f1(LD), f2(LD);
            for (int i = 0; i < n; ++i) {
                // The right-hand sides differ in scale (about 1e3 and 1e-1) and change with rhs,
                // so each pass reuses one factorisation on new data.
                f1[i] = std::sin(1.3 * i + rhs) * 1e3;
                f2[i] = std::cos(0.4 * i - rhs) / 7.0;
            }
            std::vector<double> g1 = f1, g2 = f2;
            // Each whole solve starts from copies of the original bands.
            Band a = nn0, b = np0, c = pn0, d = pp0;
            sim::GLMAT2(g1.data(), a.a.data(), b.a.data(), g2.data(), c.a.data(), d.a.data(), CB.IUERR, n, LD, lines,
                        CB.TINY, CB.ONE, CB.IUPROT, "UPDATE");
            sim::GLMAT2_SOLVE(f1.data(), f2.data(), inv.data(), nn.a.data(), np.a.data(), pn.a.data(),
                              pp.a.data(), n, LD);
            for (int i = 0; i < n; ++i) {
                // Exact equality rather than a tolerance: factor-then-solve must do the same
                // arithmetic in the same order as GLMAT2.
                EXPECT_EQ(f1[i], g1[i]) << "n=" << n << " rhs " << rhs << " row " << i + 1;
                EXPECT_EQ(f2[i], g2[i]) << "n=" << n << " rhs " << rhs << " row " << i + 1;
            }
            // the factorisation leaves the band as the whole solve does
            EXPECT_EQ(nn.a, a.a);
            EXPECT_EQ(pp.a, d.a);
        }
    }
}

TEST_F(BandedSolvers, FactorisationReportsTheSingularBlockOfItsRow) {
    Band nn, np, pn, pp;
    for (int i = 1; i <= 3; ++i) {
        nn(i, 2) = 2.0;
        pp(i, 2) = 2.0;
    }
    // The same band as the GLMAT2 case: eliminating row 1 empties DFNDN of row 2, and the
    // factorisation reports it with the GLMAT2 message text.
    nn(2, 1) = 2.0;
    nn(1, 3) = 2.0;
    std::vector<double> inv(4 * LD);
    int lines = 16;
    auto [status, screen] = expect_stop([&] {
        sim::GLMAT2_FACTOR(inv.data(), nn.a.data(), np.a.data(), pn.a.data(), pp.a.data(), CB.IUERR, 3, LD, lines,
                           CB.TINY, CB.ONE, CB.IUPROT, "UPDATE");
    });
    EXPECT_EQ(status, 4);
    EXPECT_NE(screen.find("\n Determinant in subroutine GLMAT2 is zero, L=   2\n"), std::string::npos) << screen;
}

}  // namespace

}  // namespace glmat_test
