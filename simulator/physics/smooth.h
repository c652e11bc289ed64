// Smoothing cubic spline over N points whose ordinates carry standard
// deviations (Reinsch's method).
#pragma once

namespace sim {

// A natural cubic spline that may deviate from the ordinates Y: its smoothing
// parameter grows by Newton steps until the weighted sum of squared
// deviations sum(((A(i) - Y(i)) / DY(i))**2) reaches S or stops growing.
// Abscissae are given by the interval lengths DX(i) = x(i) - x(i-1),
// i = 2..N. On return the spline on segment i is
//   A(i) + B(i)*t + C(i)*t**2 + D(i)*t**3,  t = x - x(i),
// A holding the smoothed ordinates; B(N) = C(N) = D(N) = 0. R, R1, R2, U, V
// are work arrays. Arrays are passed by their first element and hold NDIM
// values. An interval shorter than EPSMIN, or a change of sign between
// neighbouring intervals, is reported on IUERR and ends the run (end code 4).
void SMOOTH(const int& N, const int& NDIM, const double& S, const double* DX, const double* Y, const double* DY,
            double* A, double* B, double* C, double* D, double* R, double* R1, double* R2, double* U, double* V,
            const double& EPSMIN, const double& ZERO, const double& ONE, const double& TWO, const double& THREE,
            const int& IUERR, int& LINES, const int& IUPROT);

}  // namespace sim
