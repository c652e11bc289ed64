// The store of earlier time levels of the time step: filling it at the start
// of the transient, the local error estimate of a converged attempt, moving
// the levels on after an accepted step and the reset to time zero.
#include <algorithm>
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/physics/centre_occupancy.h"
#include "simulator/physics/node_loops.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

// Mesh quantities with three earlier levels.
struct Level3 {
    double* x;
    NodeArray* l1;
    NodeArray* l2;
    NodeArray* l3;
};

// Mesh quantities with two earlier levels (the charged centre densities).
struct Level2 {
    NodeArray* x;
    NodeArray* l1;
    NodeArray* l2;
};

constexpr int kLevel3Count = 6, kLevel2Count = 9;

// EFELD is an interval array; the levels cover its elements 1..NMAX like the node arrays.
void level3_table(Level3 (&t)[kLevel3Count]) {
    CBRecord& c = CB;
    t[0] = {&c.TNODE(1), &c.TNODE1, &c.TNODE2, &c.TNODE3};
    t[1] = {&c.TEMPLI(1), &c.TEMPLI1, &c.TEMPLI2, &c.TEMPLI3};
    t[2] = {&c.TEMPRE(1), &c.TEMPRE1, &c.TEMPRE2, &c.TEMPRE3};
    t[3] = {&c.EFELD(1), &c.EFELD1, &c.EFELD2, &c.EFELD3};
    t[4] = {&c.N(1), &c.N1, &c.N2, &c.N3};
    t[5] = {&c.P(1), &c.P1, &c.P2, &c.P3};
}

void level2_table(Level2 (&t)[kLevel2Count]) {
    CBRecord& c = CB;
    t[0] = {&c.NDP, &c.NDP1, &c.NDP2};
    t[1] = {&c.NAN_, &c.NAN1, &c.NAN2};
    t[2] = {&c.NRZP, &c.NRZP1, &c.NRZP2};
    t[3] = {&c.NRZN, &c.NRZN1, &c.NRZN2};
    t[4] = {&c.NPTP, &c.NPTP1, &c.NPTP2};
    t[5] = {&c.NPTN, &c.NPTN1, &c.NPTN2};
    t[6] = {&c.NAZN, &c.NAZN1, &c.NAZN2};
    t[7] = {&c.NVZN, &c.NVZN1, &c.NVZN2};
    t[8] = {&c.NKZP, &c.NKZP1, &c.NKZP2};
}

}  // namespace

void step_fill_levels() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    Level3 l3[kLevel3Count];
    Level2 l2[kLevel2Count];
    level3_table(l3);
    level2_table(l2);
    for (const Level3& q : l3)
        for (int i = 1; i <= nmax; ++i) (*q.l1)(i) = (*q.l2)(i) = (*q.l3)(i) = q.x[i - 1];
    for (const Level2& q : l2)
        for (int i = 1; i <= nmax; ++i) (*q.l1)(i) = (*q.l2)(i) = (*q.x)(i);

    // The inductor branches start with the diode current, not with IL.
    c.IL1 = c.IL2 = c.IL01 = c.IL02 = c.IDI1 = c.IDI;
    c.UDIO1 = c.UDIO2 = c.UDIO;
    c.PDIO1 = c.PDIO2 = c.PDIO;
    if (c.SIMTYP == 0) c.UC1 = c.UC2 = c.UDIO;
}

void step_accept_shift() {
    CBRecord& c = CB;
    c.TOLD3 = c.TOLD2;
    c.TOLD2 = c.TOLD1;
    c.TOLD1 = c.T;

    c.IL2 = c.IL1;
    c.IL1 = c.IL;
    c.IL02 = c.IL01;
    c.IL01 = c.IL0;
    c.IDI1 = c.IDI;
    c.QRR1 = c.QRR;
    c.PDIO2 = c.PDIO1;
    c.PDIO1 = c.PDIO;
    c.WDIO1 = c.WDIO;
    c.WR1 = c.WR;
    c.UC2 = c.UC1;
    c.UC1 = c.UC;
    c.IC2 = c.IC1;
    c.IC1 = c.IC;
    c.UDIO2 = c.UDIO1;
    c.UDIO1 = c.UDIO;

    const int nmax = c.NMAX;
    Level3 l3[kLevel3Count];
    Level2 l2[kLevel2Count];
    level3_table(l3);
    level2_table(l2);
    for (const Level3& q : l3)
        for (int i = 1; i <= nmax; ++i) {
            (*q.l3)(i) = (*q.l2)(i);
            (*q.l2)(i) = (*q.l1)(i);
            (*q.l1)(i) = q.x[i - 1];
        }
    for (const Level2& q : l2)
        for (int i = 1; i <= nmax; ++i) {
            (*q.l2)(i) = (*q.l1)(i);
            (*q.l1)(i) = (*q.x)(i);
        }
    c.CONVGD = true;
}

void step_reset_to_start() {
    CBRecord& c = CB;
    // The outputs written after time zero will be written again.
    if (std::fabs(c.TANFS) <= c.TINY) {
        c.PTZ = 1;
        c.PXZ = 1;
    }
    c.T = c.ZERO;
    c.TOLD1 = c.ZERO;
    c.NSTEP = 0;
    c.IC1 = c.ZERO;
    c.QRR1 = c.ZERO;
    c.WDIO1 = c.ZERO;
    c.WR1 = c.ZERO;

    // Level 2 holds the state at time zero: the reset is reached only while TOLD2 is zero.
    c.IDI = c.IL2;
    c.IL = c.IDI;
    c.IL1 = c.IL;
    c.IL0 = c.IDI;
    c.IL01 = c.IL0;
    c.UC = c.UC2;
    c.UC1 = c.UC;
    c.UDIO = c.UDIO2;
    c.UDIO1 = c.UDIO;
    c.IDI1 = c.IDI;
    c.PDIO = c.PDIO2;
    c.PDIO1 = c.PDIO;

    const int nmax = c.NMAX;
    Level3 l3[kLevel3Count];
    Level2 l2[kLevel2Count];
    level3_table(l3);
    level2_table(l2);
    for (const Level3& q : l3)
        for (int i = 1; i <= nmax; ++i) q.x[i - 1] = (*q.l1)(i) = (*q.l2)(i);
    for (const Level2& q : l2)
        for (int i = 1; i <= nmax; ++i) (*q.x)(i) = (*q.l1)(i) = (*q.l2)(i);
    occupancy_arrays_changed();
    c.CONVGD = false;
}

namespace {

// Per node the largest relative change of the densities, the field and the
// temperature: the second differences over the last two steps.
KAVRO_NODE_LOOP void first_order_changes(const CBRecord& c, int nmax, double* __restrict out) {
    for (int i = 1; i <= nmax; ++i) {
        const double s = std::max(c.N1(i), c.P1(i));
        const double en = std::fabs(c.N(i) + c.N2(i) - c.TWO * c.N1(i)) / s;
        const double ep = std::fabs(c.P(i) + c.P2(i) - c.TWO * c.P1(i)) / s;
        const double ee =
            std::fabs(c.EFELD(i) + c.EFELD2(i) - c.TWO * c.EFELD1(i)) / (std::fabs(c.EFELD1(i)) + c.TENTH);
        const double et = std::fabs(c.TNODE(i) + c.TNODE2(i) - c.TWO * c.TNODE1(i)) / c.TNODE1(i);
        out[i - 1] = larger(larger(larger(larger(0.0, en), ep), ee), et);
    }
}

// The same against the quadratic extrapolation from levels 1..3.
KAVRO_NODE_LOOP void extrapolation_changes(const CBRecord& c, int nmax, double e0, double e1, double e2,
                                           double* __restrict out) {
    auto extrap = [&](const NodeArray& a1, const NodeArray& a2, const NodeArray& a3, int i) {
        return e0 * a1(i) + e1 * a2(i) + e2 * a3(i);
    };
    for (int i = 1; i <= nmax; ++i) {
        const double s = std::max(c.N1(i), c.P1(i));
        const double en = std::fabs(extrap(c.N1, c.N2, c.N3, i) - c.N(i)) / s;
        const double ep = std::fabs(extrap(c.P1, c.P2, c.P3, i) - c.P(i)) / s;
        const double ee = c.HALF * std::fabs(extrap(c.EFELD1, c.EFELD2, c.EFELD3, i) - c.EFELD(i)) /
                          (std::fabs(c.EFELD1(i)) + c.TENTH);
        const double et = std::fabs(extrap(c.TNODE1, c.TNODE2, c.TNODE3, i) - c.TNODE(i)) / c.TNODE1(i);
        out[i - 1] = larger(larger(larger(larger(0.0, en), ep), ee), et);
    }
}

}  // namespace

void step_error_estimate() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const bool first_order = std::fabs(c.TOLD2) <= c.TINY;
    // DELTA arrives cleared by the convergence test of the pass. The
    // relative changes are never negative: the largest of them needs no order.
    static double change[NODES];
    double delta;
    if (first_order) {
        // Second differences over the two steps taken so far.
        first_order_changes(c, nmax, change);
        delta = c.HALF * largest_of(change, nmax, c.DELTA) / c.FEHL2;
    } else {
        extrapolation_changes(c, nmax, STEPW.EXT0, STEPW.EXT1, STEPW.EXT2, change);
        delta = largest_of(change, nmax, c.DELTA) / c.FEHL2;
    }
    c.DELTA = delta;

    c.KONV(6) = (c.DELTA <= c.ONE);
    c.CONVGD = c.KONV(6);
    // At the smallest allowed step every converged attempt is taken.
    if (c.DTCLMP || c.KONV(6)) {
        step_accept_shift();
        return;
    }
    if (first_order) step_reset_to_start();
}

}  // namespace sim
