// Coefficients of the time derivative for the variable step and the predicted
// starting state of the Newton iteration.
#include <algorithm>
#include <cmath>

#include "simulator/cb.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

// Holds a predicted density inside [0.1, 10] times its level-1 value; false
// when the band cut the prediction.
bool hold_in_band(double& x, double x1) {
    CBRecord& c = CB;
    const double predicted = x;
    x = std::max(std::min(predicted, c.TEN * x1), c.TENTH * x1);
    return !(std::fabs(predicted - x) > 1.0e-15 * x);
}

void predict_linear() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    bool inside = true;
    for (int i = 1; i <= nmax; ++i) {
        // The linear extrapolation ignores the ratio of the two step sizes.
        c.TNODE(i) = c.TWO * c.TNODE1(i) - c.TNODE2(i);
        c.TEMPLI(i) = c.TWO * c.TEMPLI1(i) - c.TEMPLI2(i);
        c.TEMPRE(i) = c.TWO * c.TEMPRE1(i) - c.TEMPRE2(i);
        c.EFELD(i) = c.TWO * c.EFELD1(i) - c.EFELD2(i);
        c.N(i) = c.TWO * c.N1(i) - c.N2(i);
        c.P(i) = c.TWO * c.P1(i) - c.P2(i);
        const bool n_in = hold_in_band(c.N(i), c.N1(i));
        const bool p_in = hold_in_band(c.P(i), c.P1(i));
        inside = inside && n_in && p_in;
    }
    if (!inside) c.KONV(1) = false;
}

void predict_quadratic() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double e0 = STEPW.EXT0, e1 = STEPW.EXT1, e2 = STEPW.EXT2;
    const bool ltemp = bool(c.LTEMP);
    bool inside = true;
    for (int i = 1; i <= nmax; ++i) {
        if (ltemp) {
            c.TNODE(i) = e0 * c.TNODE1(i) + e1 * c.TNODE2(i) + e2 * c.TNODE3(i);
            c.TEMPLI(i) = e0 * c.TEMPLI1(i) + e1 * c.TEMPLI2(i) + e2 * c.TEMPLI3(i);
            c.TEMPRE(i) = e0 * c.TEMPRE1(i) + e1 * c.TEMPRE2(i) + e2 * c.TEMPRE3(i);
        }
        c.EFELD(i) = e0 * c.EFELD1(i) + e1 * c.EFELD2(i) + e2 * c.EFELD3(i);
        c.N(i) = e0 * c.N1(i) + e1 * c.N2(i) + e2 * c.N3(i);
        c.P(i) = e0 * c.P1(i) + e1 * c.P2(i) + e2 * c.P3(i);
        const bool n_in = hold_in_band(c.N(i), c.N1(i));
        const bool p_in = hold_in_band(c.P(i), c.P1(i));
        inside = inside && n_in && p_in;
    }
    if (!inside) c.KONV(1) = false;
}

}  // namespace

void step_predictor() {
    CBRecord& c = CB;
    const double dt = c.T - c.TOLD1;
    if (c.TOLD2 <= c.ZERO) {
        // First order while at most one earlier level exists.
        c.BDF0 = c.ONE / dt;
        c.BDF1 = -c.ONE / dt;
        c.BDF2 = c.ZERO;
        if (std::fabs(c.TOLD1) <= c.TINY) return;  // first step: start from the state at time zero
        predict_linear();
        return;
    }
    // Variable-step backward-difference formula of second order.
    const double h1 = c.TOLD1 - c.TOLD2;
    const double h2 = c.TOLD2 - c.TOLD3;
    c.BDF0 = (c.TWO * dt + h1) / (dt * (dt + h1));
    c.BDF1 = -(dt + h1) / (dt * h1);
    c.BDF2 = dt / (h1 * (dt + h1));
    // Quadratic extrapolation through the three levels to T.
    const double q = (dt + h1) / (h1 + h2);
    const double b = dt * (c.ONE + q) / h1;
    STEPW.EXT2 = dt * q / h2;
    STEPW.EXT1 = -(b + STEPW.EXT2);
    STEPW.EXT0 = c.ONE + b;
    predict_quadratic();
}

}  // namespace sim
