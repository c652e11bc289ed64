// Occupancy of the dopant and deep-level centres from capture and emission:
// the steady state at one node for the stationary start (TRPJAC), and one
// implicit step of the occupancy kinetics at every node for the transient
// (TRPUPD). Both leave each charged density with its derivatives by N and P.
#include "simulator/physics/centre_occupancy.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "simulator/ground/cb.h"
#include "simulator/physics/node_loops.h"

namespace sim {

namespace {

// A charged density with its derivatives by N and by P.
struct Occupied {
    double x = 0.0, dn = 0.0, dp = 0.0;
};

// The positive and negative density of a centre with three charge states.
struct ThreeState {
    Occupied neg, pos;
};

// One level of a three-state centre: electron and hole capture coefficients
// and the emission densities n1 (towards the conduction band) and p1.
struct Level {
    double cn, cp, n1, p1;
};

void store(const Occupied& o, NodeArray& x, NodeArray& dn, NodeArray& dp, int k) {
    x(k) = o.x;
    dn(k) = o.dn;
    dp(k) = o.dp;
}

// ---- Steady state

// Steady state of a centre with a negative, a neutral and a positive state:
// acceptor level A between negative and neutral, donor level B between
// neutral and positive.
ThreeState steady_three(double c, const Level& a, const Level& b, double n, double p) {
    const double da = a.cn * a.n1 + a.cp * p;   // leaving the negative state
    const double ra = (a.cn * n + a.cp * a.p1) / da;  // negative : neutral
    const double db = b.cn * n + b.cp * b.p1;   // leaving the positive state
    const double rb = (b.cn * b.n1 + b.cp * p) / db;  // positive : neutral
    const double s = 1.0 + ra + rb;
    const double h = c / s;
    const double q = c / (s * s);
    const double ca = a.cn / da, cb = a.cp / da, cc = b.cn / db, cd = b.cp / db;
    ThreeState r;
    r.neg.x = h * ra;
    r.pos.x = h * rb;
    r.pos.dn = -q * rb * ((1.0 + ra) * cc + ca);
    r.pos.dp = q * (ra * rb * cb + (1.0 + ra) * cd);
    r.neg.dn = q * (ra * rb * cc + (1.0 + rb) * ca);
    r.neg.dp = -q * ra * ((1.0 + rb) * cb + cd);
    return r;
}

Level rz_acceptor(int k) { return {CB.ANRZ(k), CB.APRZ(k), CB.KAC2(k), CB.KAV2(k)}; }
Level rz_donor(int k) { return {CB.BNRZ(k), CB.BPRZ(k), CB.KDC2(k), CB.KDV2(k)}; }
Level pt_acceptor(int k) { return {CB.CNPTA(k), CB.CPPTA(k), CB.KACPT(k), CB.KAVPT(k)}; }
Level pt_donor(int k) { return {CB.CNPTD(k), CB.CPPTD(k), CB.KDCPT(k), CB.KDVPT(k)}; }

// Every charged density and derivative the occupancy step writes, in three
// groups: the two dopant densities; the dopant and RZ derivatives, which share
// their storage with the Bernoulli values (the transient's currents rewrite
// them in every pass); the densities and derivatives the centres own.
NodeArray* const DOPANT_ARRAYS[] = {&CB.NDP, &CB.NAN_};
NodeArray* const SHARED_ARRAYS[] = {&DNDPN, &DNDPP, &DNANN, &DNANP, &DNRZNN, &DNRZNP, &DNRZPN, &DNRZPP};
NodeArray* const CENTRE_ARRAYS[] = {&CB.NRZN,   &CB.NRZP,   &CB.NPTP,   &CB.DNPTPN, &CB.DNPTPP, &CB.NPTN,
                                    &CB.DNPTNN, &CB.DNPTNP, &CB.NAZN,   &CB.DNAZNN, &CB.DNAZNP, &CB.NVZN,
                                    &CB.DNVZNN, &CB.DNVZNP, &CB.NKZP,   &CB.DNKZPN, &CB.DNKZPP};

// The lifetime-model path of TRPUPD leaves the centre arrays +0 at nodes
// 1..nmax and nothing else of the pass writes them, so it remembers having
// done so instead of reading them all again in every pass. Any other writer
// drops that through occupancy_arrays_changed().
struct ClearedCentres {
    bool known = false;
    int nmax = 0;
};
ClearedCentres cleared_centres;

void clear_node(int k) {
    for (NodeArray* a : DOPANT_ARRAYS) (*a)(k) = 0.0;
    for (NodeArray* a : SHARED_ARRAYS) (*a)(k) = 0.0;
    for (NodeArray* a : CENTRE_ARRAYS) (*a)(k) = 0.0;
}

// Whether nodes 1..n of an array hold +0 throughout: reading is cheaper than
// writing, and most of these arrays stay zero in a run whose centres are off.
KAVRO_NODE_LOOP bool all_plus_zero(const double* a, int n) {
    std::uint64_t bits = 0;
    for (int i = 0; i < n; ++i) bits |= std::bit_cast<std::uint64_t>(a[i]);
    return bits == 0;
}

// Clears nodes 1..nmax of the arrays, one array at a time.
void clear_nodes(std::span<NodeArray* const> arrays, int nmax) {
    if (nmax < 1) return;
    for (NodeArray* a : arrays) {
        double* v = a->data();
        // An array that holds something mostly does so at its first node.
        if (std::bit_cast<std::uint64_t>(v[0]) == 0 && all_plus_zero(v, nmax)) continue;
        std::fill_n(v, nmax, 0.0);
    }
}

void clear_nodes(int nmax) {
    clear_nodes(DOPANT_ARRAYS, nmax);
    clear_nodes(SHARED_ARRAYS, nmax);
    clear_nodes(CENTRE_ARRAYS, nmax);
}

// ---- Implicit step

// Time coefficients of the backward difference in the unit of the capture
// terms of scaled densities.
struct StepCoefficients {
    double e0, e1, e2;
};

// One implicit step of a single-state species: the charged state is entered
// at the rate G per uncharged centre, and its four capture and emission terms
// sum to L. Returns the new density with the weight W = 1/(L + E0).
struct SingleStep {
    double x, w;
};
SingleStep step_single(const StepCoefficients& t, double c, double g, double l, double x1, double x2) {
    const double w = 1.0 / (l + t.e0);
    return {(c * g - (t.e1 * x1 + t.e2 * x2)) * w, w};
}

// One implicit step of a three-state centre: the 2x2 system of its negative
// density x and positive density y.
ThreeState step_three(const StepCoefficients& t, double c, const Level& a, const Level& b, double n, double p,
                      double x1, double x2, double y1, double y2) {
    const double ga = a.cn * n + a.cp * a.p1;  // neutral to negative
    const double gb = b.cn * b.n1 + b.cp * p;  // neutral to positive
    const double da = a.cn * (n + a.n1) + a.cp * (p + a.p1) + t.e0;
    const double db = b.cn * (n + b.n1) + b.cp * (p + b.p1) + t.e0;
    const double ra = ga * c - (t.e1 * x1 + t.e2 * x2);
    const double rb = gb * c - (t.e1 * y1 + t.e2 * y2);
    const double q = 1.0 / (da * db - ga * gb);
    ThreeState r;
    r.pos.x = (da * rb - gb * ra) * q;
    r.neg.x = (db * ra - ga * rb) * q;
    const double u = a.cn * (db - gb) + b.cn * da;
    const double v = b.cp * (da - ga) + a.cp * db;
    const double x = r.neg.x, y = r.pos.x;
    r.neg.dn = (a.cn * (db * c - rb) + b.cn * ra - u * x) * q;
    r.neg.dp = (b.cp * (ra - ga * c) - v * x) * q;
    r.pos.dn = (a.cn * (rb - gb * c) - u * y) * q;
    r.pos.dp = (b.cp * (da * c - ra) + a.cp * rb - v * y) * q;
    return r;
}

}  // namespace

void occupancy_arrays_changed() { cleared_centres.known = false; }

void TRPJAC(const int& K) {
    const int k = K;
    occupancy_arrays_changed();
    clear_node(k);
    const double n = CB.N(k), p = CB.P(k);

    // Fully ionised dopants: the whole doping is charge, independent of N and P.
    if (CB.MODELL == 1) {
        CB.NDP(k) = CB.ND(k);
        CB.NAN_(k) = CB.NA(k);
    }
    if (CB.MODELL == 0) {
        if (CB.ND(k) > 0.0) {
            // leaving the ionised state: hole emission and electron capture
            const double d1 = CB.RPDO(k) * CB.KDV(k) + CB.RNDO(k) * n;
            const double d2 = CB.RNDO(k) * CB.KDC(k) + CB.RPDO(k) * p;
            const double s = d1 + d2;
            const double ndp = CB.ND(k) * d2 / s;
            const double f = ndp / s;
            CB.NDP(k) = ndp;
            DNDPN(k) = -f * CB.RNDO(k);
            DNDPP(k) = f * CB.RPDO(k) * d1 / d2;
        }
        if (CB.NA(k) > 0.0) {
            const double d1 = CB.RNAK(k) * CB.KAC(k) + CB.RPAK(k) * p;
            const double d2 = CB.RPAK(k) * CB.KAV(k) + CB.RNAK(k) * n;
            const double s = d1 + d2;
            const double nan = CB.NA(k) * d2 / s;
            const double f = nan / s;
            CB.NAN_(k) = nan;
            DNANP(k) = -f * CB.RPAK(k);
            DNANN(k) = f * CB.RNAK(k) * d1 / d2;
        }
        const bool a_on = bool(CB.RZAON), b_on = bool(CB.RZBON);
        if (a_on && b_on) {
            const ThreeState r = steady_three(CB.NRZ(k), rz_acceptor(k), rz_donor(k), n, p);
            store(r.neg, CB.NRZN, DNRZNN, DNRZNP, k);
            store(r.pos, CB.NRZP, DNRZPN, DNRZPP, k);
        } else if (a_on) {
            const double d1 = CB.ANRZ(k) * CB.KAC2(k) + CB.APRZ(k) * p;
            const double d2 = CB.APRZ(k) * CB.KAV2(k) + CB.ANRZ(k) * n;
            const double s = d1 + d2;
            const double x = CB.NRZ(k) * d2 / s;
            const double f = x / s;
            CB.NRZN(k) = x;
            DNRZNP(k) = -f * CB.APRZ(k);
            DNRZNN(k) = f * CB.ANRZ(k) * d1 / d2;
        } else if (b_on) {
            const double d1 = CB.BPRZ(k) * CB.KDV2(k) + CB.BNRZ(k) * n;
            const double d2 = CB.BNRZ(k) * CB.KDC2(k) + CB.BPRZ(k) * p;
            const double s = d1 + d2;
            const double x = CB.NRZ(k) * d2 / s;
            const double f = x / s;
            CB.NRZP(k) = x;
            DNRZPN(k) = -f * CB.BNRZ(k);
            DNRZPP(k) = f * CB.BPRZ(k) * d1 / d2;
        }
    }

    if (CB.PTKON >= 0.0) {
        const ThreeState r = steady_three(CB.PTKON, pt_acceptor(k), pt_donor(k), n, p);
        store(r.neg, CB.NPTN, CB.DNPTNN, CB.DNPTNP, k);
        store(r.pos, CB.NPTP, CB.DNPTPN, CB.DNPTPP, k);
    }

    if (CB.HE1 > 0.0 || CB.HE2 > 0.0) {
        const double ck = CB.NKEE + CB.NKHE(k), ca = CB.NAEE + CB.NAHE(k), cv = CB.NVEE + CB.NVHE(k);
        auto acceptor_like = [&](double c, double cn, double cp, double n1, double p1, NodeArray& x,
                                 NodeArray& dn, NodeArray& dp) {
            const double d1 = cp * p + cn * n1;
            const double d2 = cn * n + cp * p1;
            const double s = d1 + d2;
            x(k) = c * d2 / s;
            const double f = c * d2 / (s * s);
            dp(k) = -f * cp;
            dn(k) = f * cn * d1 / d2;
        };
        acceptor_like(ca, CB.CNAZ(k), CB.CPAZ(k), CB.KACAZ(k), CB.KAVAZ(k), CB.NAZN, CB.DNAZNN, CB.DNAZNP);
        acceptor_like(cv, CB.CNVZ(k), CB.CPVZ(k), CB.KACVZ(k), CB.KAVVZ(k), CB.NVZN, CB.DNVZNN, CB.DNVZNP);
        const double d1 = CB.CNKZ(k) * n + CB.CPKZ(k) * CB.KDVKZ(k);
        const double d2 = CB.CPKZ(k) * p + CB.CNKZ(k) * CB.KDCKZ(k);
        const double s = d1 + d2;
        CB.NKZP(k) = ck * d2 / s;
        const double f = ck * d2 / (s * s);
        CB.DNKZPN(k) = -f * CB.CNKZ(k);
        CB.DNKZPP(k) = f * CB.CPKZ(k) * d1 / d2;
    }
}

void TRPUPD() {
    const int nmax = CB.NMAX;
    CB.I = nmax + 1;
    if (CB.MODELL == 1) {
        // Fully ionised dopants, no centre kinetics: the doping stays whole
        // charge (the two densities are written whole, the rest cleared).
        // The arrays shared with the Bernoulli values hold the currents'
        // coefficients of the last pass: reading them first gains nothing.
        for (NodeArray* a : SHARED_ARRAYS) std::fill_n(a->data(), nmax, 0.0);
        if (!cleared_centres.known || cleared_centres.nmax != nmax) {
            clear_nodes(CENTRE_ARRAYS, nmax);
            cleared_centres = {true, nmax};
        }
        for (int k = 1; k <= nmax; ++k) {
            CB.NDP(k) = CB.ND(k);
            CB.NAN_(k) = CB.NA(k);
        }
        return;
    }

    occupancy_arrays_changed();
    clear_nodes(nmax);
    const StepCoefficients t{CB.BDF0 / CB.MEGA, CB.BDF1 / CB.MEGA, CB.BDF2 / CB.MEGA};

    // Dopant atoms.
    for (CB.I = 1; CB.I <= nmax; ++CB.I) {
        const int k = CB.I;
        const double n = CB.N(k), p = CB.P(k);
        if (CB.ND(k) > 0.0) {
            const double cn = CB.RNDO(k), cp = CB.RPDO(k);
            const double g = cp * p + cn * CB.KDC(k);
            const double l = cn * (n + CB.KDC(k)) + cp * (p + CB.KDV(k));
            const SingleStep s = step_single(t, CB.ND(k), g, l, CB.NDP1(k), CB.NDP2(k));
            CB.NDP(k) = s.x;
            DNDPN(k) = -s.x * cn * s.w;
            DNDPP(k) = (CB.ND(k) - s.x) * cp * s.w;
        }
        if (CB.NA(k) > 0.0) {
            const double cn = CB.RNAK(k), cp = CB.RPAK(k);
            const double g = cp * CB.KAV(k) + cn * n;
            const double l = cn * (n + CB.KAC(k)) + cp * (p + CB.KAV(k));
            const SingleStep s = step_single(t, CB.NA(k), g, l, CB.NAN1(k), CB.NAN2(k));
            CB.NAN_(k) = s.x;
            DNANN(k) = (CB.NA(k) - s.x) * cn * s.w;
            DNANP(k) = -s.x * cp * s.w;
        }
    }

    // RZ centre.
    const bool a_on = bool(CB.RZAON), b_on = bool(CB.RZBON);
    if (a_on || b_on) {
        for (CB.I = 1; CB.I <= nmax; ++CB.I) {
            const int k = CB.I;
            const double n = CB.N(k), p = CB.P(k);
            if (a_on && b_on) {
                const ThreeState r = step_three(t, CB.NRZ(k), rz_acceptor(k), rz_donor(k), n, p, CB.NRZN1(k),
                                                CB.NRZN2(k), CB.NRZP1(k), CB.NRZP2(k));
                store(r.neg, CB.NRZN, DNRZNN, DNRZNP, k);
                store(r.pos, CB.NRZP, DNRZPN, DNRZPP, k);
            } else if (a_on) {
                const double cn = CB.ANRZ(k), cp = CB.APRZ(k);
                const double g = cp * CB.KAV2(k) + cn * n;
                const double l = cn * (n + CB.KAC2(k)) + cp * (p + CB.KAV2(k));
                const SingleStep s = step_single(t, CB.NRZ(k), g, l, CB.NRZN1(k), CB.NRZN2(k));
                CB.NRZN(k) = s.x;
                DNRZNN(k) = (CB.NRZ(k) - s.x) * cn * s.w;
                DNRZNP(k) = -s.x * cp * s.w;
            } else {
                const double cn = CB.BNRZ(k), cp = CB.BPRZ(k);
                const double g = cp * p + cn * CB.KDC2(k);
                const double l = cn * (n + CB.KDC2(k)) + cp * (p + CB.KDV2(k));
                const SingleStep s = step_single(t, CB.NRZ(k), g, l, CB.NRZP1(k), CB.NRZP2(k));
                CB.NRZP(k) = s.x;
                DNRZPN(k) = -s.x * cn * s.w;
                DNRZPP(k) = (CB.NRZ(k) - s.x) * cp * s.w;
            }
        }
    }

    // Platinum.
    if (CB.PTKON >= 0.0) {
        for (CB.I = 1; CB.I <= nmax; ++CB.I) {
            const int k = CB.I;
            const ThreeState r = step_three(t, CB.PTKON, pt_acceptor(k), pt_donor(k), CB.N(k), CB.P(k),
                                            CB.NPTN1(k), CB.NPTN2(k), CB.NPTP1(k), CB.NPTP2(k));
            store(r.neg, CB.NPTN, CB.DNPTNN, CB.DNPTNP, k);
            store(r.pos, CB.NPTP, CB.DNPTPN, CB.DNPTPP, k);
        }
    }

    // Irradiation centres.
    if (CB.HE1 > 0.0 || CB.HE2 > 0.0) {
        for (CB.I = 1; CB.I <= nmax; ++CB.I) {
            const int k = CB.I;
            const double n = CB.N(k), p = CB.P(k);
            auto acceptor_like = [&](double c, double cn, double cp, double n1, double p1, double x1, double x2,
                                     NodeArray& x, NodeArray& dn, NodeArray& dp) {
                const double g = cp * p1 + cn * n;
                const double l = cn * (n + n1) + cp * (p + p1);
                const SingleStep s = step_single(t, c, g, l, x1, x2);
                x(k) = s.x;
                dn(k) = (c - s.x) * cn * s.w;
                dp(k) = -s.x * cp * s.w;
            };
            acceptor_like(CB.NAEE + CB.NAHE(k), CB.CNAZ(k), CB.CPAZ(k), CB.KACAZ(k), CB.KAVAZ(k), CB.NAZN1(k),
                          CB.NAZN2(k), CB.NAZN, CB.DNAZNN, CB.DNAZNP);
            acceptor_like(CB.NVEE + CB.NVHE(k), CB.CNVZ(k), CB.CPVZ(k), CB.KACVZ(k), CB.KAVVZ(k), CB.NVZN1(k),
                          CB.NVZN2(k), CB.NVZN, CB.DNVZNN, CB.DNVZNP);
            const double ck = CB.NKEE + CB.NKHE(k);
            const double cn = CB.CNKZ(k), cp = CB.CPKZ(k);
            const double g = cp * p + cn * CB.KDCKZ(k);
            const double l = cp * (p + CB.KDVKZ(k)) + cn * (n + CB.KDCKZ(k));
            const SingleStep s = step_single(t, ck, g, l, CB.NKZP1(k), CB.NKZP2(k));
            CB.NKZP(k) = s.x;
            CB.DNKZPN(k) = -s.x * cn * s.w;
            CB.DNKZPP(k) = (ck - s.x) * cp * s.w;
        }
    }
    CB.I = nmax + 1;
}

}  // namespace sim
