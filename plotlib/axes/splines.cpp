/*
 * Draws an interpolating spline through user points. qqcrvint places knots with qqsplknt, then
 * qqsplint builds and solves the banded collocation system: qqbsplvb gives each row's B-spline
 * values, and qqbanfac and qqbanslv factor and solve. qqcrvint then samples the result with
 * qqbvalue at evenly spaced parameters, and qqinterv finds each knot interval. The caller's `left`
 * carries over between evaluations, so each search starts near the last hit. In parametric mode, x
 * and y are fitted separately over cumulative chord length, sharing one knot vector and one work
 * matrix.
 */
#include "plotlib/axes/splines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/curves.h"
#include "plotlib/core/warnings.h"

namespace plotlib {

namespace {

// The recurrence keeps up to 20 knot differences each side.
constexpr int kMaxOrder = 20;

// Returns null instead of throwing, so qqcrvint can report warning 53.
std::unique_ptr<double[]> doubles(size_t count) {
    return std::unique_ptr<double[]>(new (std::nothrow) double[count]);
}

void draw_user(LibraryState& s, double x, double y, bool move) {
    double px = 0.0, py = 0.0;
    qqtrfxy(s, x, y, px, py);
    if (move) curveMoveTo(s, px, py);
    else curveDrawTo(s, px, py);
}

}  // namespace

// The first k knots equal tau[0]. Interior knots sit on data points for even k and on midpoints of
// neighbours for odd k. For example, n = 5 and k = 4 give tau0 four times, then tau[2], then four
// knots just past tau[4].
void qqsplknt(const double* tau, int n, int k, double* t) {
    for (int i = 0; i < k; ++i) t[i] = tau[0];
    for (int i = k; i < n; ++i) {
        if (k % 2 == 0) {
            t[i] = tau[i - k / 2];
        } else {
            const int h = (k - 1) / 2;
            t[i] = (tau[i - h] + tau[i - 1 - h]) / 2.0;
        }
    }
    // Pushing the end knots 1e-7 past the last abscissa keeps it strictly below t[n+k], so
    // qqinterv still finds an interval for the final point.
    for (int i = n; i < n + k; ++i) t[i] = tau[n - 1] + 1e-7;
}

// Each loop raises the order by one. Every old value b(i) is split between new neighbours i and i
// + 1 using the distances dr and dl. Index 1 restarts from the single order-1 value 1. Index 2
// continues from work.order and its saved deltas, so it needs a previous call with the same x and
// left.
void qqbsplvb(const double* t, int j, int index, double x, int left, double* values,
              BsplineWork& work) {
    // 1-based views: T(i) = t[i - 1], B(i) = values[i - 1].
    auto T = [t](int i) { return t[i - 1]; };
    auto b = [values](int i) -> double& { return values[i - 1]; };
    auto dr = [&work](int i) -> double& { return work.deltaRight[i - 1]; };
    auto dl = [&work](int i) -> double& { return work.deltaLeft[i - 1]; };
    // The cap comes from deltaRight and deltaLeft, which hold only 20 entries.
    const int jhigh = std::min(j, kMaxOrder);
    if (index == 2 && work.order >= kMaxOrder) return;
    if (index != 2) {
        work.order = 1;
        b(1) = 1.0;
        if (work.order >= jhigh) return;
    }
    do {
        const int jj = work.order;
        const int jp1 = jj + 1;
        // These are the distances from x to the knot jj places right of interval left and to the
        // knot jj − 1 places left of it. They are kept for later steps.
        dr(jj) = T(left + jj) - x;
        dl(jj) = x - T(left + 1 - jj);
        double saved = 0.0;
        for (int i = 1; i <= jj; ++i) {
            const double term = b(i) / (dr(i) + dl(jp1 - i));
            b(i) = saved + dr(i) * term;
            saved = dl(jp1 - i) * term;
        }
        b(jp1) = saved;
        work.order = jp1;
    } while (work.order < jhigh);
}

// Gaussian elimination without row exchanges. W(middle, c) is the diagonal of column c; rows above
// middle hold entries above it, and rows below hold entries beneath. Column i's subdiagonal is
// divided by its pivot to become L, then subtracted from the next `above` columns. A zero or
// non-finite pivot returns 2.
int qqbanfac(double* q, int rowLength, int rows, int below, int above) {
    // W(r, c): row r of column c, both from 1.
    auto W = [q, rowLength](int r, int c) -> double& {
        return q[static_cast<size_t>(c - 1) * static_cast<size_t>(rowLength) + (r - 1)];
    };
    auto usable = [](double p) { return p != 0.0 && std::isfinite(p); };
    const int middle = above + 1;
    if (rows < 1) return 2;
    if (rows == 1) return usable(W(middle, 1)) ? 1 : 2;
    if (below <= 0) {
        for (int i = 1; i <= rows; ++i)
            if (!usable(W(middle, i))) return 2;
        return 1;
    }
    if (above <= 0) {
        for (int i = 1; i < rows; ++i) {
            const double pivot = W(middle, i);
            if (!usable(pivot)) return 2;
            const int jmax = std::min(below, rows - i);
            for (int jj = 1; jj <= jmax; ++jj) W(middle + jj, i) /= pivot;
        }
        return usable(W(middle, rows)) ? 1 : 2;
    }
    for (int i = 1; i < rows; ++i) {
        const double pivot = W(middle, i);
        if (!usable(pivot)) return 2;
        const int jmax = std::min(below, rows - i);
        for (int jj = 1; jj <= jmax; ++jj) W(middle + jj, i) /= pivot;
        const int kmax = std::min(above, rows - i);
        for (int kk = 1; kk <= kmax; ++kk) {
            const int ipk = i + kk;
            const int midmk = middle - kk;
            // In column i + kk, the entry on row i sits kk band rows above the diagonal.
            const double factor = W(midmk, ipk);
            for (int jj = 1; jj <= jmax; ++jj) W(midmk + jj, ipk) -= W(middle + jj, i) * factor;
        }
    }
    return usable(W(middle, rows)) ? 1 : 2;
}

// Forward substitution with the unit lower factor is followed by back substitution with the upper
// one. q must come from a successful qqbanfac with the same dimensions.
void qqbanslv(const double* q, int rowLength, int rows, int below, int above, double* b) {
    auto W = [q, rowLength](int r, int c) {
        return q[static_cast<size_t>(c - 1) * static_cast<size_t>(rowLength) + (r - 1)];
    };
    auto B = [b](int i) -> double& { return b[i - 1]; };
    const int middle = above + 1;
    if (rows < 1) return;
    if (rows == 1) {
        B(1) /= W(middle, 1);
        return;
    }
    if (below > 0) {
        for (int i = 1; i < rows; ++i) {
            const int jmax = std::min(below, rows - i);
            for (int jj = 1; jj <= jmax; ++jj) B(i + jj) -= B(i) * W(middle + jj, i);
        }
    }
    if (above <= 0) {
        for (int i = 1; i <= rows; ++i) B(i) /= W(1, i);
        return;
    }
    for (int i = rows; i >= 2; --i) {
        B(i) /= W(middle, i);
        const int jmax = std::min(above, i - 1);
        for (int jj = 1; jj <= jmax; ++jj) B(i - jj) -= B(i) * W(middle - jj, i);
    }
    B(1) /= W(middle, 1);
}

// Row i of the n × n matrix holds the k nonzero B-spline values at tau[i-1]. Entries whose column
// lies within k − 1 of the row fit the band of width 2k − 1. The matrix is factored and solved
// with coef starting as g.
int qqsplint(const double* tau, const double* g, const double* t, int n, int k, double* q,
             double* coef) {
    if (n < 1 || k < 1 || k > kMaxOrder) return 2;
    const int width = 2 * k - 1;
    const int km2 = 2 * (k - 1);
    std::fill(q, q + static_cast<size_t>(n) * static_cast<size_t>(width), 0.0);
    auto T = [t](int i) { return t[i - 1]; };
    double values[kMaxOrder + 1];
    BsplineWork work;
    int left = k;
    for (int i = 1; i <= n; ++i) {
        const double a = tau[i - 1];
        // left must stay within i .. min(i + k − 1, n) so that row i's nonzero B-splines lie on
        // the band. An abscissa outside that range returns 2.
        const int bound = std::min(i + k, n + 1);
        left = std::max(left, i);
        if (a < T(left)) return 2;
        while (a >= T(left + 1)) {
            ++left;
            if (left < bound) continue;
            --left;
            if (a > T(left + 1)) return 2;
            break;
        }
        qqbsplvb(t, k, 1, a, left, values, work);
        // 1-based linear position of the j-th value in the band layout.
        size_t jj = static_cast<size_t>(i - left + 1) +
                    static_cast<size_t>(left - k) * static_cast<size_t>(width);
        for (int j = 1; j <= k; ++j) {
            jj += static_cast<size_t>(km2);
            q[jj - 1] = values[j - 1];
        }
    }
    if (qqbanfac(q, width, n, k - 1, k - 1) != 1) return 2;
    std::memcpy(coef, g, static_cast<size_t>(n) * sizeof(double));
    qqbanslv(q, width, n, k - 1, k - 1, coef);
    return 1;
}

// Starting from the caller's left, the bracket widens in doubling steps until T(ilo) ≤ x < T(ihi),
// then bisection finishes. For example, count 9, left 1 and x between T(6) and T(7) bracket (2,3),
// (3,5), then (5,9); bisection tries 7 and then 6, giving left 6.
void qqinterv(const double* t, int count, double x, int& left, int& flag) {
    auto T = [t](int i) { return t[i - 1]; };
    int ilo = left < 1 ? 1 : left;
    int ihi = ilo + 1;
    // Near the end there is no room for a two-knot bracket. Any x at or past the last knot reports
    // flag 1.
    if (ihi >= count) {
        if (x >= T(count)) {
            left = count;
            flag = 1;
            return;
        }
        if (count <= 1) {
            left = 1;
            flag = -1;
            return;
        }
        ilo = count - 1;
        ihi = count;
    }
    if (x < T(ihi)) {
        if (x >= T(ilo)) {
            left = ilo;
            flag = 0;
            return;
        }
        // Downward by doubling steps.
        int step = 1;
        for (;;) {
            ihi = ilo;
            ilo = ihi - step;
            if (ilo <= 1) {
                ilo = 1;
                if (x < T(1)) {
                    left = 1;
                    flag = -1;
                    return;
                }
                break;
            }
            if (x >= T(ilo)) break;
            step *= 2;
        }
    } else {
        // Upward by doubling steps.
        int step = 1;
        for (;;) {
            ilo = ihi;
            ihi = ilo + step;
            if (ihi >= count) {
                if (x >= T(count)) {
                    left = count;
                    flag = 1;
                    return;
                }
                ihi = count;
                break;
            }
            if (x < T(ihi)) break;
            step *= 2;
        }
    }
    // T(ilo) <= x < T(ihi): bisection.
    for (;;) {
        const int middle = (ilo + ihi) / 2;
        if (middle == ilo) break;
        if (x < T(middle)) ihi = middle;
        else ilo = middle;
    }
    left = ilo;
    flag = 0;
}

// de Boor's triangular scheme: the k coefficients active on interval left are copied into aj, then
// neighbours are blended with the distances dm (to knots on the left) and dp (to knots on the
// right) until one value remains. Returns 0 outside the knots, for jderiv ≥ k, or for k out of
// range.
double qqbvalue(const double* t, const double* coef, int n, int k, double x, int jderiv,
                int& left) {
    if (jderiv >= k || k < 1 || k > kMaxOrder) return 0.0;
    int flag = 0;
    qqinterv(t, n + k, x, left, flag);
    if (flag != 0) return 0.0;
    const int i = left;
    if (k == 1) return coef[i - 1];
    auto T = [t](int m) { return t[m - 1]; };
    const int km1 = k - 1;
    double aj[kMaxOrder + 1], dm[kMaxOrder + 1], dp[kMaxOrder + 1];
    int jcmin = 1;
    const int imk = i - k;
    if (imk < 0) {
        // Knots before the first count as the first.
        jcmin = 1 - imk;
        for (int j = 1; j <= i; ++j) dm[j] = x - T(i + 1 - j);
        for (int j = i; j <= km1; ++j) {
            aj[k - j] = 0.0;
            dm[j] = dm[i];
        }
    } else {
        for (int j = 1; j <= km1; ++j) dm[j] = x - T(i + 1 - j);
    }
    int jcmax = k;
    const int nmi = n - i;
    if (nmi < 0) {
        // Knots beyond n + k count as the last.
        jcmax = k + nmi;
        for (int j = 1; j <= jcmax; ++j) dp[j] = T(i + j) - x;
        for (int j = jcmax; j <= km1; ++j) {
            aj[j + 1] = 0.0;
            dp[j] = dp[jcmax];
        }
    } else {
        for (int j = 1; j <= km1; ++j) dp[j] = T(i + j) - x;
    }
    for (int jc = jcmin; jc <= jcmax; ++jc) aj[jc] = coef[imk + jc - 1];
    for (int j = jderiv + 1; j <= km1; ++j) {
        const int kmj = k - j;
        int ilo = kmj;
        for (int jj = 1; jj <= kmj; ++jj) {
            // Each pass is a weighted average of adjacent coefficients that shortens the column by
            // one. After k − 1 passes, aj[1] holds the value.
            aj[jj] = (aj[jj + 1] * dm[ilo] + aj[jj] * dp[jj]) / (dm[ilo] + dp[jj]);
            --ilo;
        }
    }
    return aj[1];
}

void qqcrvint(LibraryState& state, const double* x, const double* y, int n) {
    const LibraryState::AxisSystem& a = state.axis;
    const int k = a.splineDegree + 1;
    if (n < k) {
        qqwarni(state, 31, n);
        return;
    }
    // Only splmod sets the degree (2..10) and the pieces (5..30000).
    if (k < 2 || k > kMaxOrder || a.splinePoints < 1) return;
    const bool parametric = a.curveMode == 4;
    const size_t un = static_cast<size_t>(n);
    // k is at most 20, so n + 20 doubles always cover the n + k knots.
    auto q = doubles(un * static_cast<size_t>(2 * k - 1));
    auto tau = doubles(un);
    auto c1 = doubles(un);
    auto t = doubles(un + 20);
    std::unique_ptr<double[]> c2;
    if (parametric) c2 = doubles(un);
    if (!q || !tau || !c1 || !t || (parametric && !c2)) {
        qqwarn(state, 53);
        return;
    }
    const int pieces = a.splinePoints;
    int left = 1;
    state.axis.penLifted = 1;
    if (parametric) {
        // For example, points (0,0), (3,4), (3,5) give tau 0, 5, 6.
        tau[0] = 0.0;
        for (int i = 1; i < n; ++i) {
            const double dx = x[i] - x[i - 1], dy = y[i] - y[i - 1];
            tau[i] = tau[i - 1] + std::sqrt(dx * dx + dy * dy);
        }
        qqsplknt(tau.get(), n, k, t.get());
        // qqsplint clears q before filling it, so the y fit can reuse the x fit's work space.
        if (qqsplint(tau.get(), x, t.get(), n, k, q.get(), c1.get()) == 2 ||
            qqsplint(tau.get(), y, t.get(), n, k, q.get(), c2.get()) == 2) {
            qqwarn(state, 38);
            return;
        }
        // Only interior samples j = 1 .. pieces − 1 are evaluated; the ends are drawn at the data
        // points themselves.
        const double d = (tau[un - 1] - tau[0]) / pieces;
        draw_user(state, x[0], y[0], true);
        for (int j = 1; j < pieces; ++j) {
            const double s = tau[0] + j * d;
            const double px = qqbvalue(t.get(), c1.get(), n, k, s, 0, left);
            const double py = qqbvalue(t.get(), c2.get(), n, k, s, 0, left);
            draw_user(state, px, py, false);
        }
        draw_user(state, x[un - 1], y[un - 1], false);
        return;
    }
    // The x values themselves become the collocation abscissae here.
    for (int i = 0; i + 1 < n; ++i) {
        if (x[i + 1] <= x[i]) {
            qqwarn(state, 32);
            return;
        }
    }
    qqsplknt(x, n, k, t.get());
    if (qqsplint(x, y, t.get(), n, k, q.get(), c1.get()) == 2) {
        qqwarn(state, 38);
        return;
    }
    const bool logX = a.logScale[0] != 0;
    const bool logY = a.logScale[1] != 0;
    double start, d;
    // On a logarithmic x axis, samples are even in log10 x. For example, x from 1 to 1000 with 3
    // pieces samples 10 and 100.
    if (logX) {
        start = std::log10(x[0]);
        d = (std::log10(x[un - 1]) - start) / pieces;
    } else {
        start = x[0];
        d = (x[un - 1] - x[0]) / pieces;
    }
    draw_user(state, x[0], y[0], true);
    for (int j = 1; j < pieces; ++j) {
        const double position = logX ? std::pow(10.0, start + j * d) : start + j * d;
        double v = qqbvalue(t.get(), c1.get(), n, k, position, 0, left);
        // A non-positive value is lifted to 1e-6 so the logarithmic y axis can place it.
        if (logY && v <= 0.0) v = 1e-6;
        draw_user(state, position, v, false);
    }
    draw_user(state, x[un - 1], y[un - 1], false);
}

}  // namespace plotlib
