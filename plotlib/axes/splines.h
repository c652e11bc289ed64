// Interpolating B-splines for the spline curve modes: knots, collocation in
// band form, evaluation by the de Boor-Cox recurrence. Indices of knot
// intervals (`left`) count from 1 as in the recurrence's usual statement;
// the arrays themselves are ordinary 0-based C++ arrays.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Saved state of qqbsplvb between calls with index 2: the order reached and
// the knot differences on both sides (k never exceeds 11).
struct BsplineWork {
    int order = 1;
    double deltaRight[20] = {};
    double deltaLeft[20] = {};
};

// Draws the spline through the n points for curveMode 3 (y over x) or 4
// (parametric over the chord length), splinePoints segments.
void qqcrvint(LibraryState& state, const double* x, const double* y, int n);
// The n + k knots t for the n abscissae tau and order k.
void qqsplknt(const double* tau, int n, int k, double* t);
// B-spline coefficients of the interpolant of g at tau: 1, or 2 when an
// abscissa lies outside its knot interval or a pivot is zero. q holds
// n * (2k - 1) doubles of work space.
int qqsplint(const double* tau, const double* g, const double* t, int n, int k, double* q,
             double* coef);
// Value (jderiv 0) of the spline at x; 0 outside t[1] <= x < t[n+k].
// left is the caller's interval memory (start with 1).
double qqbvalue(const double* t, const double* coef, int n, int k, double x, int jderiv,
                int& left);
// The interval left with t[left] <= x < t[left+1] among the first `count`
// knots; flag -1 left of t[1], 1 at or right of t[count], else 0.
void qqinterv(const double* t, int count, double x, int& left, int& flag);
// Values of the j-th order B-splines that do not vanish on interval left at
// x; index 1 starts afresh, 2 raises the order from work.
void qqbsplvb(const double* t, int j, int index, double x, int left, double* values,
              BsplineWork& work);
// Band LU factorisation without pivoting: 1, or 2 on a zero pivot. The band
// is stored column by column, rowLength = below + above + 1 values each.
int qqbanfac(double* q, int rowLength, int rows, int below, int above);
// Solves with the factorisation in place of b.
void qqbanslv(const double* q, int rowLength, int rows, int below, int above, double* b);

}  // namespace plotlib
