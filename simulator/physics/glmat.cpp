#include "simulator/physics/glmat.h"

#include <cmath>
#include <string>

#include "platform/fortran_io.h"
#include "simulator/control/msgtab.h"
#include "simulator/control/newpag.h"
#include "simulator/control/prgend.h"

namespace sim {

namespace {

// A pivot or determinant passes only when its magnitude lies strictly above
// the threshold; NaN fails as well.
inline bool passes(double v, double eps) { return std::fabs(v) > eps; }

[[noreturn]] void glmat1_failure(int row, const int& IUNIT, int& LINES, const int& IUPROT, std::string_view NAME) {
    if (IUNIT == IUPROT) NEWPAG(IUPROT, LINES, 3);
    platform::write_fmt(IUNIT, "(/, ' DFNDN(', I4, A, /, A, ' ', A)", {row, MSGT(213), MSGT(214), NAME});
    PRGEND(4);
}

[[noreturn]] void glmat2_failure(int row, double ann, double anp, double apn, double app, const int& IUNIT,
                                 int& LINES, const int& IUPROT, std::string_view NAME) {
    if (IUNIT == IUPROT) NEWPAG(IUPROT, LINES, 5);
    platform::write_fmt(IUNIT,
                        "(/, A, ', L=', I4, /, ' DFNDN=', 1PD12.5, '   DFNDP=', D12.5, /, ' DFPDN=', D12.5, "
                        "'   DFPDP=', D12.5, /, A, ' ', A)",
                        {MSGT(215), row, ann, anp, apn, app, MSGT(216), NAME});
    PRGEND(4);
}

}  // namespace

void GLMAT1(double* RHS, double* A, const int& IUNIT, const int& N1, const int& N2, const int& LD, int& LINES,
            const double& EPS, const int& IUPROT, std::string_view NAME) {
    // Element (I, COL) of the band and row I of the right-hand side.
    auto a = [A, LD](int i, int col) -> double& { return A[(i - 1) + (col - 1) * LD]; };
    auto r = [RHS](int i) -> double& { return RHS[i - 1]; };

    if (N2 > N1) {
        for (int i = N1 + 1; i <= N2; ++i) {
            const double piv = a(i - 1, 2);
            if (!passes(piv, EPS)) glmat1_failure(i - 1, IUNIT, LINES, IUPROT, NAME);
            const double m = a(i, 1) / piv;
            a(i, 2) = a(i, 2) - m * a(i - 1, 3);
            r(i) = r(i) - m * r(i - 1);
        }
        if (!passes(a(N2, 2), EPS)) glmat1_failure(N2, IUNIT, LINES, IUPROT, NAME);
        for (int k = N2 - 1; k >= N1; --k) {
            r(k + 1) = r(k + 1) / a(k + 1, 2);
            r(k) = r(k) - a(k, 3) * r(k + 1);
        }
    }
    if (!passes(a(N1, 2), EPS)) glmat1_failure(N1, IUNIT, LINES, IUPROT, NAME);
    r(N1) = r(N1) / a(N1, 2);
}

void GLMAT2(double* FA, double* ANN, double* ANP, double* FB, double* APN, double* APP, const int& IUNIT,
            const int& N, const int& LD, int& LINES, const double& EPS, const double& ONE, const int& IUPROT,
            std::string_view NAME) {
    auto at = [LD](double* m, int i, int col) -> double& { return m[(i - 1) + (col - 1) * LD]; };
    auto nn = [&](int i, int col) -> double& { return at(ANN, i, col); };
    auto np = [&](int i, int col) -> double& { return at(ANP, i, col); };
    auto pn = [&](int i, int col) -> double& { return at(APN, i, col); };
    auto pp = [&](int i, int col) -> double& { return at(APP, i, col); };
    auto f1 = [FA](int i) -> double& { return FA[i - 1]; };
    auto f2 = [FB](int i) -> double& { return FB[i - 1]; };

    // Multiplies the right-hand side of row k by the inverse of its diagonal
    // block and returns that inverse.
    struct Inverse {
        double i11, i12, i21, i22;
    };
    auto invert_row = [&](int k) -> Inverse {
        const double a = nn(k, 2), b = np(k, 2), c = pn(k, 2), d = pp(k, 2);
        const double det = a * d - c * b;
        if (!passes(det, EPS)) glmat2_failure(k, a, b, c, d, IUNIT, LINES, IUPROT, NAME);
        const double r = ONE / det;
        const Inverse inv{r * d, -(r * b), -(r * c), r * a};
        const double x1 = f1(k), x2 = f2(k);
        f1(k) = inv.i11 * x1 + inv.i12 * x2;
        f2(k) = inv.i21 * x1 + inv.i22 * x2;
        return inv;
    };

    for (int k = 1; k <= N - 1; ++k) {
        const Inverse inv = invert_row(k);

        const double u11 = nn(k, 3), u12 = np(k, 3), u21 = pn(k, 3), u22 = pp(k, 3);
        nn(k, 3) = inv.i11 * u11 + inv.i12 * u21;
        np(k, 3) = inv.i11 * u12 + inv.i12 * u22;
        pn(k, 3) = inv.i21 * u11 + inv.i22 * u21;
        pp(k, 3) = inv.i21 * u12 + inv.i22 * u22;

        const double l11 = nn(k + 1, 1), l12 = np(k + 1, 1), l21 = pn(k + 1, 1), l22 = pp(k + 1, 1);
        nn(k + 1, 2) = nn(k + 1, 2) - l11 * nn(k, 3) - l12 * pn(k, 3);
        np(k + 1, 2) = np(k + 1, 2) - l11 * np(k, 3) - l12 * pp(k, 3);
        pn(k + 1, 2) = pn(k + 1, 2) - l21 * nn(k, 3) - l22 * pn(k, 3);
        pp(k + 1, 2) = pp(k + 1, 2) - l21 * np(k, 3) - l22 * pp(k, 3);
        f1(k + 1) = f1(k + 1) - l11 * f1(k) - l12 * f2(k);
        f2(k + 1) = f2(k + 1) - l21 * f1(k) - l22 * f2(k);
    }
    invert_row(N);

    for (int k = N - 1; k >= 1; --k) {
        f1(k) = f1(k) - nn(k, 3) * f1(k + 1) - np(k, 3) * f2(k + 1);
        f2(k) = f2(k) - pn(k, 3) * f1(k + 1) - pp(k, 3) * f2(k + 1);
    }
}

}  // namespace sim
