// Net capture rates of electrons (TRPRT1) and holes (TRPRT2) of every centre
// family at node I, with the sums of their derivatives by N and P. The rates
// are in cm**-3/s divided by CSCALE squared; the callers scale the sums.
#include "simulator/physics/centre_rates.h"

#include <algorithm>

#include "simulator/ground/cb.h"
#include "simulator/physics/node_loops.h"

namespace sim {

namespace {

// One level of a family at the node: its total density, capture coefficients
// and emission densities.
struct Family {
    double nt, cn, cp, n1, p1;
};

// A counted charge state with its derivatives by N and by P.
struct State {
    double x, dn, dp;
};

State state(const NodeArray& x, const NodeArray& dn, const NodeArray& dp, int k) { return {x(k), dn(k), dp(k)}; }

// A rate and its two derivatives.
struct Rate {
    double r, dn, dp;
};

// Electron side. X is the positive state, Y the negative state.
Rate electron_two_donor(const Family& f, const State& x, double n) {
    const double a = n + f.n1;
    return {f.cn * (a * x.x - f.nt * f.n1), f.cn * (a * x.dn + x.x), f.cn * a * x.dp};
}
Rate electron_two_acceptor(const Family& f, const State& y, double n) {
    const double a = n + f.n1;
    return {f.cn * (f.nt * n - a * y.x), f.cn * ((f.nt - y.x) - a * y.dn), -f.cn * a * y.dp};
}
Rate electron_three_acceptor(const Family& f, const State& x, const State& y, double n) {
    const double a = n + f.n1;
    return {f.cn * ((f.nt - x.x) * n - a * y.x), f.cn * ((f.nt - x.x) - x.dn * n - y.x - a * y.dn),
            -f.cn * (x.dp * n + a * y.dp)};
}
Rate electron_three_donor(const Family& f, const State& x, const State& y, double n) {
    const double a = n + f.n1;
    return {f.cn * ((y.x - f.nt) * f.n1 + a * x.x), f.cn * (a * x.dn + x.x + y.dn * f.n1),
            f.cn * (y.dp * f.n1 + a * x.dp)};
}

// Hole side.
Rate hole_two_donor(const Family& f, const State& x, double p) {
    const double b = p + f.p1;
    return {f.cp * (f.nt * p - b * x.x), -f.cp * b * x.dn, f.cp * ((f.nt - x.x) - b * x.dp)};
}
Rate hole_two_acceptor(const Family& f, const State& y, double p) {
    const double b = p + f.p1;
    return {f.cp * (b * y.x - f.nt * f.p1), f.cp * b * y.dn, f.cp * (y.x + b * y.dp)};
}
Rate hole_three_acceptor(const Family& f, const State& x, const State& y, double p) {
    const double b = p + f.p1;
    return {f.cp * ((x.x - f.nt) * f.p1 + b * y.x), f.cp * (x.dn * f.p1 + b * y.dn),
            f.cp * (x.dp * f.p1 + y.x + b * y.dp)};
}
Rate hole_three_donor(const Family& f, const State& x, const State& y, double p) {
    const double b = p + f.p1;
    return {f.cp * ((f.nt - y.x) * p - b * x.x), -f.cp * (y.dn * p + b * x.dn),
            f.cp * ((f.nt - y.x) - y.dp * p - x.x - b * x.dp)};
}

// The nine families at node k.
Family donor_atoms(int k) { return {CB.ND(k), CB.RNDO(k), CB.RPDO(k), CB.KDC(k), CB.KDV(k)}; }
Family acceptor_atoms(int k) { return {CB.NA(k), CB.RNAK(k), CB.RPAK(k), CB.KAC(k), CB.KAV(k)}; }
Family rz_acceptor(int k) { return {CB.NRZ(k), CB.ANRZ(k), CB.APRZ(k), CB.KAC2(k), CB.KAV2(k)}; }
Family rz_donor(int k) { return {CB.NRZ(k), CB.BNRZ(k), CB.BPRZ(k), CB.KDC2(k), CB.KDV2(k)}; }
Family pt_acceptor(int k) { return {CB.PTKON, CB.CNPTA(k), CB.CPPTA(k), CB.KACPT(k), CB.KAVPT(k)}; }
Family pt_donor(int k) { return {CB.PTKON, CB.CNPTD(k), CB.CPPTD(k), CB.KDCPT(k), CB.KDVPT(k)}; }
Family a_centre(int k) { return {CB.NAEE + CB.NAHE(k), CB.CNAZ(k), CB.CPAZ(k), CB.KACAZ(k), CB.KAVAZ(k)}; }
Family vv_centre(int k) { return {CB.NVEE + CB.NVHE(k), CB.CNVZ(k), CB.CPVZ(k), CB.KACVZ(k), CB.KAVVZ(k)}; }
Family k_centre(int k) { return {CB.NKEE + CB.NKHE(k), CB.CNKZ(k), CB.CPKZ(k), CB.KDCKZ(k), CB.KDVKZ(k)}; }

bool irradiated() { return CB.HE1 > 0.0 || CB.HE2 > 0.0; }

// The family rates that the lifetime model leaves zero: those the rate
// routines alone write, and the four hole rates whose storage the high-field
// routine borrows for its terms in every pass of the transient.
NodeArray* const OWN_ZERO_RATES[] = {&CB.RCNAK,  &CB.RCNRZA, &CB.RCNRZD, &CB.RCNPTA, &CB.RCNPTD, &CB.RCNAZ,
                                     &CB.RCNVZ,  &CB.RCNKZ,  &CB.RCPAK,  &CB.RCPRZA, &CB.RCPRZD, &CB.RCPPTA};
NodeArray* const SHARED_ZERO_RATES[] = {&CB.RCPPTD, &CB.RCPAZ, &CB.RCPVZ, &CB.RCPKZ};

// TRPRT_ALL's lifetime-model path remembers that it left the rates of
// OWN_ZERO_RATES +0 at nodes 1..nmax, and clears them again only after
// rate_arrays_changed() said that something else may have written them.
struct ClearedRates {
    bool known = false;
    int nmax = 0;
};
ClearedRates cleared_rates;

// Stores a family's rate and adds its derivatives to the two sums.
void add(const Rate& r, NodeArray& rate, double& sum_n, double& sum_p, int k) {
    rate(k) = r.r;
    sum_n += r.dn;
    sum_p += r.dp;
}

// The lifetime model's rate and derivatives at every node, for both carriers.
KAVRO_NODE_LOOP void lifetime_rates(CBRecord& c, int nmax) {
    const double n1 = c.N1SRH, p1 = c.P1SRH;
    for (int k = 1; k <= nmax; ++k) {
        const double n = c.N(k), p = c.P(k);
        const double d = 1.0 / (c.TAUPM(k) * (n + n1) + c.TAUNM(k) * (p + p1));
        const double u = (n * p - c.NI2(k)) * d;
        const double dn = (p - u * c.TAUPM(k)) * d;
        const double dp = (n - u * c.TAUNM(k)) * d;
        c.RCNDO(k) = u;
        c.DRNDN(k) = dn;
        c.DRNDP(k) = dp;
        c.RCPDO(k) = u;
        c.DRPDN(k) = dn;
        c.DRPDP(k) = dp;
    }
}

}  // namespace

void rate_arrays_changed() {
    cleared_rates.known = false;
    // Nor are the rates then those of the lifetime model: the totals of a
    // later pass must not skip families on the word of an earlier one (a
    // run that ended between the two, a record filled anew).
    LIFETIME_RATES_ONLY = false;
}

void TRPRT1() {
    const int k = CB.I;
    rate_arrays_changed();
    for (NodeArray* a : {&CB.RCNDO, &CB.RCNAK, &CB.RCNRZA, &CB.RCNRZD, &CB.RCNPTA, &CB.RCNPTD, &CB.RCNAZ,
                         &CB.RCNVZ, &CB.RCNKZ})
        (*a)(k) = 0.0;
    const double n = CB.N(k), p = CB.P(k);

    if (CB.MODELL >= 1) {
        // Lifetime model: one Shockley-Read-Hall term.
        const double d = 1.0 / (CB.TAUPM(k) * (n + CB.N1SRH) + CB.TAUNM(k) * (p + CB.P1SRH));
        const double u = (n * p - CB.NI2(k)) * d;
        CB.RCNDO(k) = u;
        CB.DRNDN(k) = (p - u * CB.TAUPM(k)) * d;
        CB.DRNDP(k) = (n - u * CB.TAUNM(k)) * d;
        return;
    }

    double sn = 0.0, sp = 0.0;
    if (CB.ND(k) > 0.0)
        add(electron_two_donor(donor_atoms(k), state(CB.NDP, DNDPN, DNDPP, k), n), CB.RCNDO, sn, sp, k);
    if (CB.NA(k) > 0.0)
        add(electron_two_acceptor(acceptor_atoms(k), state(CB.NAN_, DNANN, DNANP, k), n), CB.RCNAK, sn, sp, k);
    if (bool(CB.RZAON) || bool(CB.RZBON)) {
        const State x = state(CB.NRZP, DNRZPN, DNRZPP, k), y = state(CB.NRZN, DNRZNN, DNRZNP, k);
        if (bool(CB.RZAON)) add(electron_three_acceptor(rz_acceptor(k), x, y, n), CB.RCNRZA, sn, sp, k);
        if (bool(CB.RZBON)) add(electron_three_donor(rz_donor(k), x, y, n), CB.RCNRZD, sn, sp, k);
    }
    if (CB.PTKON >= 0.0) {
        const State x = state(CB.NPTP, CB.DNPTPN, CB.DNPTPP, k), y = state(CB.NPTN, CB.DNPTNN, CB.DNPTNP, k);
        add(electron_three_acceptor(pt_acceptor(k), x, y, n), CB.RCNPTA, sn, sp, k);
        add(electron_three_donor(pt_donor(k), x, y, n), CB.RCNPTD, sn, sp, k);
    }
    if (irradiated()) {
        add(electron_two_acceptor(a_centre(k), state(CB.NAZN, CB.DNAZNN, CB.DNAZNP, k), n), CB.RCNAZ, sn, sp, k);
        add(electron_two_acceptor(vv_centre(k), state(CB.NVZN, CB.DNVZNN, CB.DNVZNP, k), n), CB.RCNVZ, sn, sp, k);
        add(electron_two_donor(k_centre(k), state(CB.NKZP, CB.DNKZPN, CB.DNKZPP, k), n), CB.RCNKZ, sn, sp, k);
    }
    CB.DRNDN(k) = sn;
    CB.DRNDP(k) = sp;
}

void TRPRT2() {
    const int k = CB.I;
    rate_arrays_changed();
    for (NodeArray* a : {&CB.RCPDO, &CB.RCPAK, &CB.RCPRZA, &CB.RCPRZD, &CB.RCPPTA, &CB.RCPPTD, &CB.RCPAZ,
                         &CB.RCPVZ, &CB.RCPKZ})
        (*a)(k) = 0.0;
    const double p = CB.P(k);

    if (CB.MODELL >= 1) {
        // The lifetime model has one rate for both carriers.
        CB.RCPDO(k) = CB.RCNDO(k);
        CB.DRPDN(k) = CB.DRNDN(k);
        CB.DRPDP(k) = CB.DRNDP(k);
        return;
    }

    double sn = 0.0, sp = 0.0;
    if (CB.ND(k) > 0.0)
        add(hole_two_donor(donor_atoms(k), state(CB.NDP, DNDPN, DNDPP, k), p), CB.RCPDO, sn, sp, k);
    if (CB.NA(k) > 0.0)
        add(hole_two_acceptor(acceptor_atoms(k), state(CB.NAN_, DNANN, DNANP, k), p), CB.RCPAK, sn, sp, k);
    if (bool(CB.RZAON) || bool(CB.RZBON)) {
        const State x = state(CB.NRZP, DNRZPN, DNRZPP, k), y = state(CB.NRZN, DNRZNN, DNRZNP, k);
        if (bool(CB.RZAON)) add(hole_three_acceptor(rz_acceptor(k), x, y, p), CB.RCPRZA, sn, sp, k);
        if (bool(CB.RZBON)) add(hole_three_donor(rz_donor(k), x, y, p), CB.RCPRZD, sn, sp, k);
    }
    if (CB.PTKON >= 0.0) {
        const State x = state(CB.NPTP, CB.DNPTPN, CB.DNPTPP, k), y = state(CB.NPTN, CB.DNPTNN, CB.DNPTNP, k);
        add(hole_three_acceptor(pt_acceptor(k), x, y, p), CB.RCPPTA, sn, sp, k);
        add(hole_three_donor(pt_donor(k), x, y, p), CB.RCPPTD, sn, sp, k);
    }
    if (irradiated()) {
        add(hole_two_acceptor(a_centre(k), state(CB.NAZN, CB.DNAZNN, CB.DNAZNP, k), p), CB.RCPAZ, sn, sp, k);
        add(hole_two_acceptor(vv_centre(k), state(CB.NVZN, CB.DNVZNN, CB.DNVZNP, k), p), CB.RCPVZ, sn, sp, k);
        add(hole_two_donor(k_centre(k), state(CB.NKZP, CB.DNKZPN, CB.DNKZPP, k), p), CB.RCPKZ, sn, sp, k);
    }
    CB.DRPDN(k) = sn;
    CB.DRPDP(k) = sp;
}

void TRPRT_ALL(int nmax) {
    CBRecord& c = CB;
    LIFETIME_RATES_ONLY = c.MODELL >= 1;
    if (c.MODELL < 1) {
        for (c.I = 1; c.I <= nmax; ++c.I) {
            TRPRT1();
            TRPRT2();
        }
        return;
    }
    // The lifetime model: the one Shockley-Read-Hall rate serves both
    // carriers, every family rate but the first is zero.
    for (NodeArray* a : SHARED_ZERO_RATES) std::fill_n(a->data(), nmax, 0.0);
    if (!cleared_rates.known || cleared_rates.nmax != nmax) {
        for (NodeArray* a : OWN_ZERO_RATES) std::fill_n(a->data(), nmax, 0.0);
        cleared_rates = {true, nmax};
    }
    lifetime_rates(c, nmax);
    c.I = nmax + 1;
}

}  // namespace sim
