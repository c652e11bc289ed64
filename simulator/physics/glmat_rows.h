// The row operations of the 2x2-block tridiagonal solve (GLMAT2), for the
// solvers that run them row by row interleaved with work of their own. The
// band is (LD, 3) per block element, stored column by column; INV keeps the
// inverse of the diagonal block of row k at INV[4(k-1)].
#pragma once

namespace sim::glmat2_rows {

struct Band {
    double *nn, *np, *pn, *pp;
    int ld;
    double& at(double* m, int i, int col) const { return m[(i - 1) + (col - 1) * ld]; }
};

// A 2x2 block: first row a b, second row c d.
struct Block {
    double a, b, c, d;
};

// The diagonal block of row k.
inline Block diagonal(const Band& b, int k) {
    return {b.at(b.nn, k, 2), b.at(b.np, k, 2), b.at(b.pn, k, 2), b.at(b.pp, k, 2)};
}

// The inverse of the diagonal block d of row k, stored in INV. Returns false
// (and stores nothing) when the determinant's magnitude is not above eps;
// the caller reports it.
inline bool invert_row(const Block& d, double* inv_all, int k, double eps, double one) {
    const double det = d.a * d.d - d.c * d.b;
    if (!(__builtin_fabs(det) > eps)) return false;
    const double r = one / det;
    double* inv = inv_all + 4 * (k - 1);
    inv[0] = r * d.d;
    inv[1] = -(r * d.b);
    inv[2] = -(r * d.c);
    inv[3] = r * d.a;
    return true;
}

// Row k's upper block multiplied by its diagonal inverse, and row k+1's
// diagonal block reduced by it; returns that block, so that a factorisation
// row after row need not read it back.
inline Block eliminate_below(const Band& b, const double* inv_all, int k) {
    const double* inv = inv_all + 4 * (k - 1);
    const double u11 = b.at(b.nn, k, 3), u12 = b.at(b.np, k, 3), u21 = b.at(b.pn, k, 3), u22 = b.at(b.pp, k, 3);
    const double n3 = inv[0] * u11 + inv[1] * u21;
    const double np3 = inv[0] * u12 + inv[1] * u22;
    const double pn3 = inv[2] * u11 + inv[3] * u21;
    const double pp3 = inv[2] * u12 + inv[3] * u22;
    b.at(b.nn, k, 3) = n3;
    b.at(b.np, k, 3) = np3;
    b.at(b.pn, k, 3) = pn3;
    b.at(b.pp, k, 3) = pp3;

    const double l11 = b.at(b.nn, k + 1, 1), l12 = b.at(b.np, k + 1, 1), l21 = b.at(b.pn, k + 1, 1),
                 l22 = b.at(b.pp, k + 1, 1);
    const Block next{b.at(b.nn, k + 1, 2) - l11 * n3 - l12 * pn3, b.at(b.np, k + 1, 2) - l11 * np3 - l12 * pp3,
                     b.at(b.pn, k + 1, 2) - l21 * n3 - l22 * pn3, b.at(b.pp, k + 1, 2) - l21 * np3 - l22 * pp3};
    b.at(b.nn, k + 1, 2) = next.a;
    b.at(b.np, k + 1, 2) = next.b;
    b.at(b.pn, k + 1, 2) = next.c;
    b.at(b.pp, k + 1, 2) = next.d;
    return next;
}

// Forward step of the right-hand side: row k times its diagonal inverse,
// then row k+1 reduced by it (without the reduction for the last row).
inline void scale_rhs(const double* inv_all, double* f1, double* f2, int k) {
    const double* inv = inv_all + 4 * (k - 1);
    const double x1 = f1[k - 1], x2 = f2[k - 1];
    f1[k - 1] = inv[0] * x1 + inv[1] * x2;
    f2[k - 1] = inv[2] * x1 + inv[3] * x2;
}
inline void forward_rhs(const Band& b, const double* inv_all, double* f1, double* f2, int k) {
    scale_rhs(inv_all, f1, f2, k);
    const double l11 = b.at(b.nn, k + 1, 1), l12 = b.at(b.np, k + 1, 1), l21 = b.at(b.pn, k + 1, 1),
                 l22 = b.at(b.pp, k + 1, 1);
    f1[k] = f1[k] - l11 * f1[k - 1] - l12 * f2[k - 1];
    f2[k] = f2[k] - l21 * f1[k - 1] - l22 * f2[k - 1];
}

// Back substitution of rows n-1 .. 1.
inline void back_substitute(const Band& b, double* f1, double* f2, int n) {
    for (int k = n - 1; k >= 1; --k) {
        f1[k - 1] = f1[k - 1] - b.at(b.nn, k, 3) * f1[k] - b.at(b.np, k, 3) * f2[k];
        f2[k - 1] = f2[k - 1] - b.at(b.pn, k, 3) * f1[k] - b.at(b.pp, k, 3) * f2[k];
    }
}

}  // namespace sim::glmat2_rows
