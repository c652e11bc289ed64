#include "simulator/physics/bernou.h"

#include <cmath>

namespace sim {

// Beyond +-XMAX the limit forms keep exp(x) in range; below XSMALL the
// truncated series of 1/B avoids the cancellation in e^x - 1.
void BERNOU(const double& X, double& B, double& BM, double& DB, double& DBM, const double& ZERO,
            const double& HALF, const double& ONE, const double& TWO, const double& THREE, const double& SIX,
            const double& EIGHT, const double& C24, const double& XMAX, const double& XSMALL) {
    const double x = X;
    if (x < -XMAX) {
        B = -x;
        DB = -ONE;
        BM = ZERO;
        DBM = ZERO;
    } else if (x > XMAX) {
        B = ZERO;
        DB = ZERO;
        BM = x;
        DBM = ONE;
    } else if (std::fabs(x) >= XSMALL) {
        // e - 1 from expm1: near the series bound exp(x) - 1 would lose
        // about four digits to cancellation.
        const double e = std::exp(x);
        const double u = ONE / std::expm1(x);
        const double b = x * u;
        const double bm = b * e;
        B = b;
        BM = bm;
        DB = (ONE - bm) * u;
        DBM = (e - bm) * u;
    } else {
        const double x2 = x * x, x3 = x2 * x;
        const double b = ONE / (ONE + x / TWO + x2 / SIX + x3 / C24);
        const double bm = ONE / (ONE - x / TWO + x2 / SIX - x3 / C24);
        B = b;
        BM = bm;
        DB = -(HALF + x / THREE + x2 / EIGHT) * b * b;
        DBM = (HALF - x / THREE + x2 / EIGHT) * bm * bm;
    }
}

}  // namespace sim
