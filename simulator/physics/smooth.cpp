// Smoothing cubic spline (Reinsch): for a smoothing parameter p the second
// derivatives solve a five-diagonal system (T + p Q'D^2 Q) u = Q'y; the
// smoothed ordinates are y - p D^2 Q u. A Newton iteration on p raises it
// until the weighted deviation sum reaches S or stops growing.
#include "simulator/physics/smooth.h"

#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"

namespace sim {

namespace {

// The magnitude of a with the sign of b; zero counts as positive.
inline double with_sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

}  // namespace

void SMOOTH(const int& N, const int& NDIM, const double& S, const double* DX, const double* Y, const double* DY,
            double* A, double* B, double* C, double* D, double* R, double* R1, double* R2, double* U, double* V,
            const double& EPSMIN, const double& ZERO, const double& ONE, const double& TWO, const double& THREE,
            const int& IUERR, int& LINES, const int& IUPROT) {
    // 1-based views of the arguments
    auto dx = [&](int i) { return DX[i - 1]; };
    auto y = [&](int i) { return Y[i - 1]; };
    auto dy = [&](int i) { return DY[i - 1]; };
    auto a = [&](int i) -> double& { return A[i - 1]; };
    auto b = [&](int i) -> double& { return B[i - 1]; };
    auto c = [&](int i) -> double& { return C[i - 1]; };
    auto d = [&](int i) -> double& { return D[i - 1]; };
    auto r = [&](int i) -> double& { return R[i - 1]; };
    auto r1 = [&](int i) -> double& { return R1[i - 1]; };
    auto r2 = [&](int i) -> double& { return R2[i - 1]; };
    auto u = [&](int i) -> double& { return U[i - 1]; };
    auto v = [&](int i) -> double& { return V[i - 1]; };

    r(1) = ZERO;
    r2(N) = ZERO;
    u(1) = ZERO;
    u(N) = ZERO;
    b(N) = ZERO;
    d(N) = ZERO;

    // Interval test: every interval long enough and all of one sign.
    bool sound = true;
    const double n = N;
    for (int i = 2; i <= N; ++i) {
        if (std::fabs(dx(i)) < EPSMIN) sound = false;
        if (i >= 3 && std::fabs(with_sign(n, dx(i)) - with_sign(n, dx(i - 1))) > EPSMIN) sound = false;
    }
    if (!sound) {
        if (IUERR == IUPROT) NEWPAG(IUPROT, LINES, 3);
        platform::write_record(IUERR, " ");
        platform::write_fmt(IUERR, "(A, A)", {MSGT(143), MSGT(145)});
        PRGEND(4);
    }

    if (N <= 3) {
        // Too few points to smooth: the spline runs through the ordinates.
        for (int i = 1; i <= N; ++i) a(i) = y(i);
        if (N == 3) {
            // one parabola through the three points (run-out ends)
            const double s1 = (y(2) - y(1)) / dx(2);
            const double cc = ((y(3) - y(2)) / dx(3) - s1) / (dx(2) + dx(3));
            c(1) = c(2) = cc;
            b(1) = s1 - cc * dx(2);
            b(2) = s1 + cc * dx(2);
            d(1) = d(2) = ZERO;
            b(3) = c(3) = d(3) = ZERO;
        } else if (N == 2) {
            b(1) = (y(2) - y(1)) / dx(2);
            c(1) = d(1) = ZERO;
            b(2) = c(2) = d(2) = ZERO;
        } else if (N == 1) {
            b(1) = c(1) = d(1) = ZERO;
        }
        return;
    }

    // Set-up: second differences of Y into A, the weighted difference
    // operator into R2, R1, R and the five-diagonal Q'D^2Q into B, C, D.
    double e, f, g, h;
    f = (y(2) - y(1)) / dx(2);
    for (int i = 2; i <= N - 1; ++i) {
        e = f;
        f = (y(i + 1) - y(i)) / dx(i + 1);
        a(i) = f - e;
        r2(i) = dy(i - 1) / dx(i);
        r(i) = dy(i + 1) / dx(i + 1);
        r1(i) = -dy(i) / dx(i) - dy(i) / dx(i + 1);
    }
    for (int i = 2; i <= N - 2; ++i) {
        b(i) = r(i) * r(i) + r1(i) * r1(i) + r2(i) * r2(i);
        c(i) = r(i) * r1(i + 1) + r1(i) * r2(i + 1);
        d(i) = r(i) * r2(i + 2);
    }
    b(N - 1) = r(N - 1) * r(N - 1) + r1(N - 1) * r1(N - 1) + r2(N - 1) * r2(N - 1);
    c(N - 1) = ZERO;
    d(N - 1) = ZERO;

    double p = ZERO;
    double f2 = -S;
    g = ZERO;
    h = ZERO;

    for (;;) {
        // Cholesky-type factorisation of T + p Q'D^2Q and forward sweep.
        r(2) = ONE / (p * b(2) + TWO * (dx(2) + dx(3)) / THREE);
        u(2) = a(2);
        f = p * c(2) + dx(3) / THREE;
        g = h;
        h = p * d(2);
        for (int i = 3; i <= N - 1; ++i) {
            r1(i - 1) = f * r(i - 1);
            r2(i - 2) = g * r(i - 2);
            r(i) = ONE / (p * b(i) + TWO * (dx(i) + dx(i + 1)) / THREE - f * r1(i - 1) - g * r2(i - 2));
            u(i) = a(i) - r1(i - 1) * u(i - 1) - r2(i - 2) * u(i - 2);
            f = p * c(i) + dx(i + 1) / THREE - h * r1(i - 1);
            g = h;
            h = p * d(i);
        }
        // Back substitution.
        u(N - 1) = r(N - 1) * u(N - 1);
        for (int i = N - 2; i >= 2; --i) u(i) = r(i) * u(i) - r1(i) * u(i + 1) - r2(i) * u(i + 2);

        // Deviations V = D^2 Q u and their weighted sum.
        e = ZERO;
        h = ZERO;
        for (int i = 1; i <= N - 1; ++i) {
            g = h;
            h = (u(i + 1) - u(i)) / dx(i + 1);
            v(i) = (h - g) * dy(i) * dy(i);
            e = e + v(i) * (h - g);
        }
        v(N) = -h * dy(N) * dy(N);
        e = e - v(N) * h;

        g = f2;
        f2 = e * p * p;
        if (f2 >= S || f2 <= g) break;

        // Newton step on p.
        h = (v(2) - v(1)) / dx(2);
        g = h;
        h = (v(3) - v(2)) / dx(3);
        g = h - g;
        f = g * r(2) * g;
        r(2) = g;
        for (int i = 3; i <= N - 1; ++i) {
            g = h;
            h = (v(i + 1) - v(i)) / dx(i + 1);
            g = h - g - r1(i - 1) * r(i - 1) - r2(i - 2) * r(i - 2);
            f = f + g * r(i) * g;
            r(i) = g;
        }
        h = e - p * f;
        if (h <= ZERO) break;
        p = p + (S - f2) / ((std::sqrt(S / e) + p) * h);
    }

    for (int i = 1; i <= N; ++i) {
        a(i) = y(i) - p * v(i);
        c(i) = u(i);
    }
    for (int i = 1; i <= N - 1; ++i) {
        d(i) = (c(i + 1) - c(i)) / (THREE * dx(i + 1));
        b(i) = (a(i + 1) - a(i)) / dx(i + 1) - (dx(i + 1) * d(i) + c(i)) * dx(i + 1);
    }
}

}  // namespace sim
