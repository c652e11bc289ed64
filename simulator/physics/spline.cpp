// Interpolating cubic spline: the tridiagonal system for one sixth of the
// second derivatives m(i) at the inner points,
//   DX(i) m(i-1) + 2 (DX(i) + DX(i+1)) m(i) + DX(i+1) m(i+1) = s(i) - s(i-1),
// s(i) the slope of interval i, with m(1) = m(N) = 0 (natural ends) or
// m(1) = m(2), m(N) = m(N-1) (run-out ends), solved by GLMAT1.
#include "simulator/physics/spline.h"

#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/glmat.h"

namespace sim {

namespace {

// Every interval long enough and all of one sign (zero counts as positive).
bool intervals_sound(const double* DX, int N, double EPSMIN) {
    bool sound = true;
    for (int i = 2; i <= N; ++i) {
        const double dx = DX[i - 1];
        if (std::fabs(dx) < EPSMIN) sound = false;
        if (i >= 3 && (dx >= 0.0) != (DX[i - 2] >= 0.0)) sound = false;
    }
    return sound;
}

}  // namespace

void SPLINE(const double* Y, double* B, double* C, double* D, const double* DX, double* W, const int& IUERR,
            const int& NDIM, const int& N, int& LINES, const double& ZERO, const int& IUPROT, const int& IFLAG,
            const double& EPSMIN) {
    if (!intervals_sound(DX, N, EPSMIN)) {
        if (IUERR == IUPROT) NEWPAG(IUPROT, LINES, 3);
        platform::write_fmt(IUERR, "(/, A, A)", {MSGT(143), MSGT(144)});
        PRGEND(4);
    }

    // 1-based views of the arguments
    auto y = [&](int i) { return Y[i - 1]; };
    auto b = [&](int i) -> double& { return B[i - 1]; };
    auto c = [&](int i) -> double& { return C[i - 1]; };
    auto d = [&](int i) -> double& { return D[i - 1]; };
    auto dx = [&](int i) { return DX[i - 1]; };
    auto w = [&](int i, int col) -> double& { return W[(i - 1) + (col - 1) * NDIM]; };

    if (N < 3) {
        // one point: nothing to fit; two points: the straight line
        if (N >= 1) b(1) = c(1) = d(1) = ZERO;
        if (N == 2) {
            b(1) = (y(2) - y(1)) / dx(2);
            b(2) = c(2) = d(2) = ZERO;
        }
        return;
    }

    b(1) = (y(2) - y(1)) / dx(2);
    for (int i = 2; i <= N - 1; ++i) {
        b(i) = (y(i + 1) - y(i)) / dx(i + 1);
        c(i) = b(i) - b(i - 1);
        w(i, 1) = dx(i);
        w(i, 2) = 2.0 * (dx(i) + dx(i + 1));
        w(i, 3) = dx(i + 1);
    }
    const bool runout = IFLAG == 1;
    if (runout) {
        w(2, 2) = w(2, 2) + dx(2);
        w(N - 1, 2) = w(N - 1, 2) + dx(N);
    }

    GLMAT1(C, W, IUERR, 2, N - 1, NDIM, LINES, EPSMIN, IUPROT, "SPLINE");

    b(N) = ZERO;
    if (runout) {
        c(1) = c(2);
        c(N) = c(N - 1);
    } else {
        c(1) = ZERO;
        c(N) = ZERO;
    }
    d(N) = ZERO;
    for (int i = 1; i <= N - 1; ++i) {
        b(i) = b(i) - (2.0 * c(i) + c(i + 1)) * dx(i + 1);
        d(i) = (c(i + 1) - c(i)) / dx(i + 1);
        c(i) = 3.0 * c(i);
    }
}

}  // namespace sim
