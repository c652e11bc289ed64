// The range index of a typed bound, and the resampling of a surface onto an
// equidistant grid by bilinear interpolation.
#include <cmath>
#include <vector>

#include "viewer3d/survix_state.h"

namespace survix {

std::int32_t IXFIND(double V, const double* A, std::int32_t N, std::int32_t NEAR) {
    if (N < 1) return 1;
    std::int32_t i = 1;
    bool stopped = false;
    for (; i <= N; ++i) {
        const double a = A[i - 1];
        if (a > V) {
            stopped = true;
            break;
        }
        if (std::fabs(a - V) <= 1e-15 * (std::fabs(a) + std::fabs(V))) return i;
    }
    if (!stopped) i = N;
    if (i == 1 || NEAR == 0) return i;
    if (i < N) return i - 1;
    return std::fabs(A[N - 1] - V) < std::fabs(A[N - 2] - V) ? N : N - 1;
}

namespace {

// For every point g[0..n-1] of a grid, the interval of the axis a[1..na] it
// falls into (i1, 1-based, at most na - 1) and its fraction in it. The
// interval search starts where the one for the point before ended while the
// grid does not fall back: every axis value before that place is at or below
// the earlier point and so at or below this one, so the first axis value
// above the point lies at or after it - the same index a scan from the start
// finds.
void intervals(const double* g, int n, const double* a, int na, std::vector<int>& idx, std::vector<double>& frac) {
    idx.resize(static_cast<std::size_t>(n));
    frac.resize(static_cast<std::size_t>(n));
    int p = 1;
    double previous = 0.0;
    for (int k = 0; k < n; ++k) {
        const double x = g[k];
        if (k == 0 || !(x >= previous)) p = 1;
        while (p <= na && !(x < a[p - 1])) ++p;
        int i1 = p - 1 < na - 1 ? p - 1 : na - 1;
        // A point below the first axis value (never made by the grid
        // builder) takes the first interval instead of reading before it.
        if (i1 < 1) i1 = 1;
        idx[static_cast<std::size_t>(k)] = i1;
        frac[static_cast<std::size_t>(k)] = (x - a[i1 - 1]) / (a[i1] - a[i1 - 1]);
        previous = x;
    }
}

}  // namespace

void INTEQU(double* Z, platform::Arr1<double, MAXN>& XEQA, platform::Arr1<double, MAXN>& TEQA, double* ZWA,
            std::int32_t MODE, std::int32_t INTX, std::int32_t INTY) {
    const int nx = CB3D.NX;
    const int ny = CB3D.NY;
    if (nx < 2 || ny < 2 || INTX < 2 || INTY < 2 || INTX > MAXN || INTY > MAXN) return;
    if (MODE == 0) {
        const double dx = std::fabs(CB3D.X(nx) - CB3D.X(1)) / (INTX - 1);
        XEQA(1) = CB3D.X(1);
        for (int i = 2; i <= INTX; ++i) XEQA(i) = XEQA(i - 1) + dx;
        const double dt = std::fabs(CB3D.T(ny) - CB3D.T(1)) / (INTY - 1);
        TEQA(1) = CB3D.T(1);
        for (int j = 2; j <= INTY; ++j) TEQA(j) = TEQA(j - 1) + dt;
    }
    std::vector<int> ix, it;
    std::vector<double> u, w;
    intervals(XEQA.data(), INTX, CB3D.X.data(), nx, ix, u);
    intervals(TEQA.data(), INTY, CB3D.T.data(), ny, it, w);
    int n = 0;
    for (int i = 0; i < INTX; ++i) {
        const int i1 = ix[static_cast<std::size_t>(i)];
        const double uu = u[static_cast<std::size_t>(i)];
        const double* row0 = Z + (i1 - 1) * ny;
        const double* row1 = Z + i1 * ny;
        for (int j = 0; j < INTY; ++j) {
            const int j1 = it[static_cast<std::size_t>(j)];
            const double ww = w[static_cast<std::size_t>(j)];
            const double z00 = row0[j1 - 1];
            const double z01 = row0[j1];
            const double z10 = row1[j1 - 1];
            const double z11 = row1[j1];
            ZWA[n++] = z00 + (z01 - z00) * ww + (z10 - z00) * uu + (z11 - z01 - z10 + z00) * uu * ww;
        }
    }
    for (int k = 0; k < n; ++k) Z[k] = ZWA[k];
}

}  // namespace survix
