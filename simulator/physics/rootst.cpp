// One step of the secant search for the fixed point COEF*x = G(x) of the time
// step's circuit loops. The caller evaluates G; this routine keeps the two
// points of the bracket between the calls of one search.
#include "simulator/physics/rootst.h"

#include <cmath>
#include <utility>

namespace sim {

namespace {

// The bracket of the search in progress (one search at a time).
double XLO = 0.0, FLO = 0.0, XHI = 0.0, FHI = 0.0;
int PUSH = 0;

// Where the straight line through both bracket points meets COEF*x.
double secant_estimate(double coef) {
    const double w = XHI - XLO;
    const double m = (FHI - FLO) / w;
    const double b = FLO - m * XLO;
    return b / (coef - m);
}

// Secant estimate, allowed to leave the bracket by at most FEXT widths on
// either side; an undefined estimate falls to the lower limit.
double plain_step(double coef, double fext) {
    const double w = XHI - XLO;
    const double xs = secant_estimate(coef);
    const double upper = XHI + fext * w;
    const double lower = XLO - fext * w;
    const double a = (xs >= upper) ? upper : xs;
    if (a <= lower || std::isnan(a)) return lower;
    return a;
}

// Secant estimate inside the bracket; on every second such step an estimate
// close to an end is pushed away from that end, so that regula falsi does not
// creep towards the root from one side only.
double interior_step(double frmin, double fpush, double coef) {
    const double w = XHI - XLO;
    double xs = secant_estimate(coef);
    // A secant parallel to COEF*x has no intersection: halve the bracket
    // instead, so the caller always gets a finite point.
    if (!std::isfinite(xs)) xs = XLO + 0.5 * w;
    const double near = frmin * w;
    PUSH = 1 - PUSH;
    const bool near_low = xs - XLO <= near;
    const bool near_end = near_low || XHI - xs <= near;
    if (!near_end || PUSH != 1) return xs;
    if (near_low) return xs + fpush * (xs - XLO);
    return xs - fpush * (XHI - xs);
}

}  // namespace

void ROOTST(double& X, const double& G, const int& K, const double& C1, const double& C2, const double& C3,
            const double& C4) {
    const double frmin = C1, fpush = C2, coef = C3, fext = C4;
    if (K <= 1) {
        XLO = X;
        FLO = G;
        PUSH = 0;
        X = G;
        return;
    }
    if (K == 2) {
        XHI = X;
        FHI = G;
        if (!(XHI > XLO)) {
            std::swap(XLO, XHI);
            std::swap(FLO, FHI);
        }
        X = plain_step(coef, fext);
        return;
    }
    if (X < XLO) {
        XLO = X;
        FLO = G;
        X = plain_step(coef, fext);
    } else if (X > XHI) {
        XHI = X;
        FHI = G;
        X = plain_step(coef, fext);
    } else {
        // The new point replaces the end whose residual has the same sign.
        const bool same_as_low = (G > X && FLO > XLO) || (G < X && FLO < XLO);
        if (same_as_low) {
            XLO = X;
            FLO = G;
        } else {
            XHI = X;
            FHI = G;
        }
        X = interior_step(frmin, fpush, coef);
    }
}

}  // namespace sim
