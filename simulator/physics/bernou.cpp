#include "simulator/physics/bernou.h"

#include <algorithm>
#include <cmath>

#include "simulator/physics/node_loops.h"
#include "simulator/physics/vector_math.h"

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

namespace {

// The closed form of every argument of a block, on vectors; arguments that
// take the limit forms or the series are overwritten afterwards.
KAVRO_NODE_LOOP void bernoulli_closed_form(const double* __restrict X, const double* __restrict e,
                                           const double* __restrict em1, double* __restrict B,
                                           double* __restrict BM, double* __restrict DB, double* __restrict DBM,
                                           int m) {
    for (int j = 0; j < m; ++j) {
        const double v = X[j];
        const double u = 1.0 / em1[j];
        const double b = v * u;
        const double bm = b * e[j];
        B[j] = b;
        BM[j] = bm;
        DB[j] = (1.0 - bm) * u;
        DBM[j] = (e[j] - bm) * u;
    }
}

}  // namespace

void BERNOU_ARRAY(const double* X, double* B, double* BM, double* DB, double* DBM, int n, double XMAX,
                  double XSMALL) {
    // The exponentials of a block of arguments are evaluated together;
    // arguments beyond +-XMAX, which take the limit forms, are replaced by 0
    // there so that nothing overflows.
    constexpr int BLOCK = 256;
    double x[BLOCK], e[BLOCK], em1[BLOCK];
    for (int start = 0; start < n; start += BLOCK) {
        const int m = std::min(BLOCK, n - start);
        for (int j = 0; j < m; ++j) {
            const double v = X[start + j];
            x[j] = std::fabs(v) <= XMAX ? v : 0.0;
        }
        vmath::exp_expm1_array(x, e, em1, m);
        bernoulli_closed_form(X + start, e, em1, B + start, BM + start, DB + start, DBM + start, m);
        // The limit forms and the series are BERNOU's own.
        for (int j = 0; j < m; ++j) {
            const int k = start + j;
            const double v = X[k];
            if (std::fabs(v) > XMAX || !(std::fabs(v) >= XSMALL))
                BERNOU(v, B[k], BM[k], DB[k], DBM[k], 0.0, 0.5, 1.0, 2.0, 3.0, 6.0, 8.0, 24.0, XMAX, XSMALL);
        }
    }
}

}  // namespace sim
