#include "simulator/physics/erfc.h"

#include <cmath>

namespace sim {

// Fixed limits at both ends, the power series of erf near zero and the
// continued fraction of erfc in the tails. The term counts grow where the
// series or the fraction converges slowly, so both give erfc to about the last
// bit of a double; negative arguments are taken as 2 minus the tail of |X|.
double ERFC(const double& X, const double& RSQPI) {
    // A NaN has no term count (its conversion to an integer is undefined);
    // it passes through as it does in the library function.
    if (std::isnan(X)) return X;
    if (X >= 13.31) return 0.0;
    if (X <= -6.04) return 2.0;
    const double ax = std::fabs(X);
    if (ax <= 1e-60) return 1.0;
    const double x2 = X * X;

    if (ax <= 1.0) {
        const int n = static_cast<int>(10.0 * ax + 8.5);
        double t = ax;
        double s = ax;
        for (int k = 1; k <= n; ++k) {
            t = -t * x2 / k;
            s = s + t / (2 * k + 1);
        }
        const double r = std::fabs(2.0 * s * RSQPI);
        return X >= 0.0 ? 1.0 - r : 1.0 + r;
    }

    const double q = 0.5 / x2;
    const int m = static_cast<int>(180.0 * std::exp(1.0 - ax)) + (X > 0.0 ? 15 : 3);
    double f = 1.0;
    for (int k = m; k >= 1; --k) f = 1.0 + k * q / f;
    const double e = RSQPI * std::exp(-x2) / (ax * f);
    return X > 0.0 ? e : 2.0 - e;
}

}  // namespace sim
