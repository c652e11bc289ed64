/*
 * Solves tridiagonal systems by elimination without pivoting. GLMAT1 works on a scalar band.
 * GLMAT2 works on 2x2 blocks and is split into GLMAT2_FACTOR, which stores each diagonal-block
 * inverse, and GLMAT2_SOLVE, which reuses those inverses and the scaled upper blocks left in the
 * band. The factor must run before any solve of that matrix. Every failed pivot or determinant is
 * reported with its row and NAME, and the run ends.
 */
#include "simulator/physics/glmat.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/fortran_io.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/glmat_rows.h"

namespace sim {

namespace {

// A pivot or determinant passes only when its magnitude lies strictly above
// the threshold; NaN fails as well.
inline bool passes(double v, double eps) { return std::fabs(v) > eps; }

// Never returns. GLMAT1 passes the row whose pivot failed, which is the row above the one being
// eliminated.
[[noreturn]] void glmat1_failure(int row, const int& IUNIT, int& LINES, const int& IUPROT, std::string_view NAME) {
    if (IUNIT == IUPROT) NEWPAG(IUPROT, LINES, 3);
    platform::write_fmt(IUNIT, "(/, ' DFNDN(', I4, A, /, A, ' ', A)", {row, MSGT(213), MSGT(214), NAME});
    PRGEND(4);
}

}  // namespace

void GLMAT2_SINGULAR(int row, double ann, double anp, double apn, double app, const int& IUNIT, int& LINES,
                     const int& IUPROT, std::string_view NAME) {
    if (IUNIT == IUPROT) NEWPAG(IUPROT, LINES, 5);
    platform::write_fmt(IUNIT,
                        "(/, A, ', L=', I4, /, ' DFNDN=', 1PD12.5, '   DFNDP=', D12.5, /, ' DFPDN=', D12.5, "
                        "'   DFPDP=', D12.5, /, A, ' ', A)",
                        {MSGT(215), row, ann, anp, apn, app, MSGT(216), NAME});
    PRGEND(4);
}

void GLMAT1(double* RHS, double* A, const int& IUNIT, const int& N1, const int& N2, const int& LD, int& LINES,
            const double& EPS, const int& IUPROT, std::string_view NAME) {
    // Element (I, COL) of the band and row I of the right-hand side.
    auto a = [A, LD](int i, int col) -> double& { return A[(i - 1) + (col - 1) * LD]; };
    auto r = [RHS](int i) -> double& { return RHS[i - 1]; };

    // When N2 equals N1, only the single division after this block runs.
    if (N2 > N1) {
        for (int i = N1 + 1; i <= N2; ++i) {
            const double piv = a(i - 1, 2);
            if (!passes(piv, EPS)) glmat1_failure(i - 1, IUNIT, LINES, IUPROT, NAME);
            const double m = a(i, 1) / piv;
            // Column 1 of row i is left as it was; only the diagonal and the right-hand side take
            // the elimination.
            a(i, 2) = a(i, 2) - m * a(i - 1, 3);
            r(i) = r(i) - m * r(i - 1);
        }
        if (!passes(a(N2, 2), EPS)) glmat1_failure(N2, IUNIT, LINES, IUPROT, NAME);
        // Each step divides row k+1 by its reduced diagonal before feeding it into row k; row N1's
        // own division follows the loop.
        for (int k = N2 - 1; k >= N1; --k) {
            r(k + 1) = r(k + 1) / a(k + 1, 2);
            r(k) = r(k) - a(k, 3) * r(k + 1);
        }
    }
    if (!passes(a(N1, 2), EPS)) glmat1_failure(N1, IUNIT, LINES, IUPROT, NAME);
    r(N1) = r(N1) / a(N1, 2);
}

void GLMAT2_FACTOR(double* INV, double* ANN, double* ANP, double* APN, double* APP, const int& IUNIT, const int& N,
                   const int& LD, int& LINES, const double& EPS, const double& ONE, const int& IUPROT,
                   std::string_view NAME) {
    using namespace glmat2_rows;
    const Band b{ANN, ANP, APN, APP, LD};
    auto invert = [&](const Block& d, int k) {
        if (!invert_row(d, INV, k, EPS, ONE)) GLMAT2_SINGULAR(k, d.a, d.b, d.c, d.d, IUNIT, LINES, IUPROT, NAME);
    };
    Block d = diagonal(b, 1);
    // Each block is inverted before the row below is reduced by it; the last block has no row
    // below and is inverted after the loop.
    for (int k = 1; k <= N - 1; ++k) {
        invert(d, k);
        d = eliminate_below(b, INV, k);
    }
    invert(d, N);
}

void GLMAT2_SOLVE(double* FA, double* FB, const double* INV, double* ANN, double* ANP, double* APN, double* APP,
                  const int& N, const int& LD) {
    using namespace glmat2_rows;
    const Band b{ANN, ANP, APN, APP, LD};
    // Rows 1..N-1 are scaled and then reduce the next row; the last row is only scaled, and the
    // upper blocks left by the factor finish the solve.
    for (int k = 1; k <= N - 1; ++k) forward_rhs(b, INV, FA, FB, k);
    scale_rhs(INV, FA, FB, N);
    back_substitute(b, FA, FB, N);
}

void GLMAT2(double* FA, double* ANN, double* ANP, double* FB, double* APN, double* APP, const int& IUNIT,
            const int& N, const int& LD, int& LINES, const double& EPS, const double& ONE, const int& IUPROT,
            std::string_view NAME) {
    // The block inverses pass from the factorisation to the solve; the
    // buffer grows once to the largest system and is kept.
    thread_local std::vector<double> inverses;
    if (N < 1) return;
    // An N of 3 needs 12 values, four per diagonal-block inverse.
    if (inverses.size() < 4 * static_cast<size_t>(N)) inverses.resize(4 * static_cast<size_t>(N));
    GLMAT2_FACTOR(inverses.data(), ANN, ANP, APN, APP, IUNIT, N, LD, LINES, EPS, ONE, IUPROT, NAME);
    GLMAT2_SOLVE(FA, FB, inverses.data(), ANN, ANP, APN, APP, N, LD);
}

}  // namespace sim
