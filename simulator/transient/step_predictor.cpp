// Coefficients of the time derivative for the variable step and the predicted
// starting state of the Newton iteration.
#include <algorithm>
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/physics/node_loops.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

// Holds a predicted density inside [0.1, 10] times its level-1 value; false
// when the band cut the prediction.
inline bool hold_in_band(double& x, double x1, double ten, double tenth) {
    const double predicted = x;
    x = std::max(std::min(predicted, ten * x1), tenth * x1);
    return !(std::fabs(predicted - x) > 1.0e-15 * x);
}

// One extrapolated quantity from its three levels: e0 l1 + e1 l2 + e2 l3.
struct Levels {
    double* __restrict x;
    const double* __restrict l1;
    const double* __restrict l2;
    const double* __restrict l3;
};

inline double extrapolated(const Levels& q, int k, double e0, double e1, double e2) {
    return e0 * q.l1[k] + e1 * q.l2[k] + e2 * q.l3[k];
}

// The densities, extrapolated and held in their band; false when the band
// cut any of them. Written without branches, so that it runs on vectors.
KAVRO_NODE_LOOP bool predict_densities(int nmax, double e0, double e1, double e2, double ten, double tenth,
                                       Levels n, Levels p) {
    bool inside = true;
    for (int k = 0; k < nmax; ++k) {
        double xn = extrapolated(n, k, e0, e1, e2);
        double xp = extrapolated(p, k, e0, e1, e2);
        const bool n_in = hold_in_band(xn, n.l1[k], ten, tenth);
        const bool p_in = hold_in_band(xp, p.l1[k], ten, tenth);
        n.x[k] = xn;
        p.x[k] = xp;
        inside = inside & n_in & p_in;
    }
    return inside;
}

KAVRO_NODE_LOOP void extrapolate(int nmax, double e0, double e1, double e2, Levels q) {
    for (int k = 0; k < nmax; ++k) q.x[k] = extrapolated(q, k, e0, e1, e2);
}

Levels levels(double* x, NodeArray& l1, NodeArray& l2, NodeArray& l3) {
    return {x, l1.data(), l2.data(), l3.data()};
}

// While only two levels exist the extrapolation is linear.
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
        const bool n_in = hold_in_band(c.N(i), c.N1(i), c.TEN, c.TENTH);
        const bool p_in = hold_in_band(c.P(i), c.P1(i), c.TEN, c.TENTH);
        inside = inside && n_in && p_in;
    }
    if (!inside) c.KONV(1) = false;
}

void predict_quadratic() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double e0 = STEPW.EXT0, e1 = STEPW.EXT1, e2 = STEPW.EXT2;
    if (bool(c.LTEMP)) {
        extrapolate(nmax, e0, e1, e2, levels(c.TNODE.data(), c.TNODE1, c.TNODE2, c.TNODE3));
        extrapolate(nmax, e0, e1, e2, levels(c.TEMPLI.data(), c.TEMPLI1, c.TEMPLI2, c.TEMPLI3));
        extrapolate(nmax, e0, e1, e2, levels(c.TEMPRE.data(), c.TEMPRE1, c.TEMPRE2, c.TEMPRE3));
    }
    extrapolate(nmax, e0, e1, e2, levels(&c.EFELD(1), c.EFELD1, c.EFELD2, c.EFELD3));
    const bool inside = predict_densities(nmax, e0, e1, e2, c.TEN, c.TENTH, levels(c.N.data(), c.N1, c.N2, c.N3),
                                          levels(c.P.data(), c.P1, c.P2, c.P3));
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
