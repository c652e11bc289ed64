// The Bernoulli function pair B(x) = x/(e^x - 1), B(-x) and their derivatives,
// with the constants of the caller's record.
#pragma once

namespace sim {

void BERNOU(const double& X, double& B, double& BM, double& DB, double& DBM, const double& ZERO,
            const double& HALF, const double& ONE, const double& TWO, const double& THREE, const double& SIX,
            const double& EIGHT, const double& C24, const double& XMAX, const double& XSMALL);

// BERNOU of the n arguments X[0..n-1] at once (the record's constants are
// the plain numbers 0, 1/2, 1, 2, 3, 6, 8 and 24); the exponentials of all
// arguments are evaluated together.
void BERNOU_ARRAY(const double* X, double* B, double* BM, double* DB, double* DBM, int n, double XMAX,
                  double XSMALL);

}  // namespace sim
