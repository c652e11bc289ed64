#pragma once
namespace sim {
// One step of a bracketing secant search; the bracket is kept between the
// calls of one search (K = 1 starts a search).
void ROOTST(double& X, const double& G, const int& K, const double& C1, const double& C2, const double& C3,
            const double& C4);
}  // namespace sim
