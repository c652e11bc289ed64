// Interpolating cubic spline through N points, natural or run-out ends.
#pragma once

namespace sim {

// Coefficients of the cubic spline through the points (x(i), Y(i)), given by
// the ordinates and the interval lengths DX(i) = x(i) - x(i-1), i = 2..N
// (DX(1) is not used). On segment i the spline is
//   Y(i) + B(i)*h + C(i)*h**2 + D(i)*h**3,  h = x - x(i).
// IFLAG = 1 gives run-out ends, any other value natural ends. W is an NDIM x 3
// work matrix (stored column by column). Arrays are passed by their first
// element: Y[0] is Y(1).
// An interval shorter than EPSMIN in magnitude, or one whose sign differs
// from its predecessor's, is reported on IUERR and ends the run (end code 4);
// so does a zero pivot of the linear system.
void SPLINE(const double* Y, double* B, double* C, double* D, const double* DX, double* W, const int& IUERR,
            const int& NDIM, const int& N, int& LINES, const double& ZERO, const int& IUPROT, const int& IFLAG,
            const double& EPSMIN);

}  // namespace sim
