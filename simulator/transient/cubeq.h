// Roots of a real cubic (or of a quadratic or linear equation when the leading
// coefficients vanish) in closed form.
#pragma once

namespace sim {

// Solves C3*x**3 + C2*x**2 + C1*x + C0 = 0. The roots are (X1, Y1), (X2, Y2),
// (X3, Y3) as real and imaginary parts; parts a case does not set are ZERO.
// FLAG: 30 three real roots, 31 one real root and a complex pair, 32 a single
// and a double real root, 20 quadratic with real roots, 21 quadratic with a
// complex pair, 1 linear, 0 all coefficients below EPSMIN, -1 only C0 present
// (no solution), -2 coefficients too large for the discriminant.
// A non-zero PRINT writes the input and the result to UNIT.
// ZERO and HALF must be 0.0 and 0.5.
void CUBEQ(const double& C0, const double& C1, const double& C2, const double& C3, double& X1, double& Y1,
           double& X2, double& Y2, double& X3, double& Y3, int& FLAG, const int& UNIT, const int& PRINT,
           const double& ZERO, const double& HALF, const double& EPSMIN);

}  // namespace sim
