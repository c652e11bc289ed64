// Low-field mobility of a node (MOBIL1) and velocity saturation of the
// interval mobilities (HIFLD0, HIFLD1).
//
// MOBIL1 stores half of each node mobility: the callers add the two end-node
// values of an interval to get its mobility. HIFLD turns that interval
// mobility into mu0 / (1 + (mu0 |E| / v)**beta)**(1/beta) for each carrier
// whose current density has the sign of the field.
#include "simulator/physics/mobil.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/node_loops.h"

namespace sim {

namespace {

// A model parameter or profile that the deck let through but that the
// formulas cannot use: report it and end the run as an input fault.
[[noreturn]] void input_fault(const char* text, const int* node) {
    CBRecord& c = CB;
    if (c.IUERR == c.IUPROT) NEWPAG(c.IUPROT, c.LINES, 2);
    if (node)
        platform::write_fmt(c.IUERR, "(/, A, I4)", {text, *node});
    else
        platform::write_fmt(c.IUERR, "(/, A)", {text});
    PRGEND(7);
}

// ---- Low-field mobility, model 1: lattice, impurity and carrier-carrier
// scattering.

// Combination factor of lattice and the other scattering.
inline double combine(double s) {
    return ((0.2365 - 0.1915 * s) * s + 0.0477) / ((0.866 - 0.776 * s) * s + 0.0956);
}

// Half mobility M*F(s) of one carrier and its derivative by the scattering y.
inline void carrier(double muL, double y, double& mu, double& dmu) {
    const double ry = 1.0 / y + muL;
    const double s = muL / ry;
    const double M = muL / (y * muL + 1.0);
    const double F = combine(s);
    const double D = (0.866 - 0.776 * s) * s + 0.0956;
    // F'(s) ds/dy; 0.383 and 1.552 are twice 0.1915 and 0.776
    const double Q = s * ((0.2365 - 0.383 * s) - (0.866 - 1.552 * s) * F) / (D * ry * y * y);
    mu = F * M;
    dmu = M * (Q - F * M);
}

void mobility_model1(const int& K, double T, double theta) {
    CBRecord& c = CB;
    const double T2 = T * T;
    const double sqrtT = std::sqrt(T);

    // lattice
    const double L = std::exp(-2.2 * theta);
    const double muLn = 1437.0 * L;
    const double muLp = 469.0 * L;

    // carrier-carrier, shared by both carriers
    const double n = c.N(K), p = c.P(K);
    const double u = n * p;
    const double sqrtu = std::sqrt(u);
    const double cu = std::pow(u, 1.0 / 3.0);
    const double a = c.HSL2 * T2;
    const double C = c.HSL1 * std::exp(c.HSL5 * theta);  // HSL1 * (T/TREF)**HSL5
    const double ac1 = a / cu + c.ONE;
    const double Lcc = std::log(ac1);
    const double ycc = sqrtu * Lcc / C;

    // impurities; the sums hold the doping, so a zero sum means a node
    // without any impurity, which the model cannot describe
    const double common = c.NRZ(K) + c.NIRR(K) + c.PTKON;
    const double Sn = c.HSL3 * c.NA(K) + c.ND(K) + common;
    const double Sp = c.HSL4 * c.ND(K) + c.NA(K) + common;
    if (Sn <= c.TINY) input_fault(" Electron impurity sum of mobility model MUTYP=1 is zero, L=", &K);
    if (Sp <= c.TINY) input_fault(" Hole impurity sum of mobility model MUTYP=1 is zero, L=", &K);

    // t**(-0.7) and t**gamma share the logarithm of t
    const double t = c.MOBC1 * T2 / Sn;
    const double lnt = std::log(t);
    const double gamma = 0.7 / (61.0 * std::exp(-0.7 * lnt) + c.ONE);
    const double b = std::exp(gamma * lnt);
    const double yIn = std::log(c.ONE + b) * sqrtT / (1170.0 * b);

    const double x = c.MOBC2 * T2 / Sp;
    const double yIp = sqrtT * (std::log(c.ONE + x) - c.HALF * x / (c.ONE + x)) / (535.0 * x);

    double dMn, dMp;
    carrier(muLn, yIn + ycc, c.MUN(K), dMn);
    carrier(muLp, ycc + yIp, c.MUP(K), dMp);

    // derivative of ycc by u = N * P
    const double g = (c.HALF * Lcc / C - a / (c.THREE * cu * ac1 * C)) / sqrtu;
    const double gN = g * p;
    const double gP = g * n;
    c.DMNDN(K) = gN * dMn;
    c.DMNDP(K) = gP * dMn;
    c.DMPDN(K) = gN * dMp;
    c.DMPDP(K) = gP * dMp;
}

// ---- Low-field mobility, model 0: closed doping- and temperature-dependent
// formula.

// The factors of model 0 that depend on the temperature alone.
struct Model0Factors {
    double base, an, scale, b;  // HMU1 e**(HMU3 theta), HMU5 e**(HMU6 theta), e**(HMU7 theta), HMU2 e**(HMU4 theta)
};
inline Model0Factors model0_factors(double theta, double h1, double h2, double h3, double h4, double h5, double h6,
                                    double h7) {
    return {h1 * std::exp(h3 * theta), h5 * std::exp(h6 * theta), std::exp(h7 * theta), h2 * std::exp(h4 * theta)};
}
inline Model0Factors electron_factors(double theta) {
    const CBRecord& c = CB;
    return model0_factors(theta, c.HMUN1, c.HMUN2, c.HMUN3, c.HMUN4, c.HMUN5, c.HMUN6, c.HMUN7);
}
inline Model0Factors hole_factors(double theta) {
    const CBRecord& c = CB;
    return model0_factors(theta, c.HMUP1, c.HMUP2, c.HMUP3, c.HMUP4, c.HMUP5, c.HMUP6, c.HMUP7);
}

// Mobility of one carrier from its factors: the density-dependent part
// b / (1 + q) with q = (scale * Ns / h8)**an, and its derivative by the
// excess density. The two carriers multiply the derivative's factors in orders
// of their own; each keeps its order, to the last bit.
struct Model0Carrier {
    double mu, dmu;
};
inline Model0Carrier model0_carrier(const Model0Factors& f, double ns, double h8, double h9, bool electron) {
    const double q = std::pow(f.scale * ns / h8, f.an);
    const double d = 1.0 + q;
    const double b = f.b / d;
    return {f.base + b, electron ? -b * q * h9 * f.an / (d * ns) : -h9 * f.an * q * b / (d * ns)};
}

void store_model0(int K, const Model0Carrier& n, const Model0Carrier& p) {
    CBRecord& c = CB;
    c.MUN(K) = n.mu;
    c.MUP(K) = p.mu;
    // N and P enter only through their sum
    c.DMNDN(K) = n.dmu;
    c.DMNDP(K) = n.dmu;
    c.DMPDN(K) = p.dmu;
    c.DMPDP(K) = p.dmu;
}

// The scattering densities of node K: the total doping plus the excess
// density weighted by HMU9 (with HMU9 = 0 the mobility does not follow the
// carriers at all).
inline double electron_density(int K) {
    const CBRecord& c = CB;
    return (c.N(K) + c.P(K) - c.NTOT(K)) * c.HMUN9 + c.NTOT(K);
}
inline double hole_density(int K) {
    const CBRecord& c = CB;
    return (c.N(K) + c.P(K) - c.NTOT(K)) * c.HMUP9 + c.NTOT(K);
}

void mobility_model0(const int& K, const Model0Factors& fn, const Model0Factors& fp) {
    const CBRecord& c = CB;
    store_model0(K, model0_carrier(fn, electron_density(K), c.HMUN8, c.HMUN9, true),
                 model0_carrier(fp, hole_density(K), c.HMUP8, c.HMUP9, false));
}

// The temperature factors of every node, kept between the passes of the
// transient: in an isothermal run the node temperatures never change, and
// otherwise only the nodes whose temperature moved are evaluated again. The
// model parameters they were made with are kept too, so that a change of any
// of them makes everything anew.
struct Model0Parameters {
    double lntref, n1, n2, n3, n4, n5, n6, n7, n8, n9, p1, p2, p3, p4, p5, p6, p7, p8, p9;
    bool operator==(const Model0Parameters&) const = default;
};
Model0Parameters model0_parameters() {
    const CBRecord& c = CB;
    return {c.LNTREF, c.HMUN1, c.HMUN2, c.HMUN3, c.HMUN4, c.HMUN5, c.HMUN6, c.HMUN7, c.HMUN8, c.HMUN9,
            c.HMUP1,  c.HMUP2, c.HMUP3, c.HMUP4, c.HMUP5, c.HMUP6, c.HMUP7, c.HMUP8, c.HMUP9};
}
// Per node the factors of its temperature and the mobilities of its last
// scattering densities: a node whose temperature and densities are those of
// the last pass keeps its mobilities.
struct Model0Cache {
    bool valid = false;
    Model0Parameters parameters{};
    double temperature[NODES + 1];
    Model0Factors electron[NODES + 1], hole[NODES + 1];
    // per carrier: the scattering density the values were made for, the
    // mobility and its derivative
    double ns_n[NODES + 1], mu_n[NODES + 1], dmu_n[NODES + 1];
    double ns_p[NODES + 1], mu_p[NODES + 1], dmu_p[NODES + 1];
};
Model0Cache model0_cache;

// Whether every node still has the temperature and the scattering densities
// its kept mobilities were made for (the usual case in an isothermal run
// whose mobility does not follow the carriers).
KAVRO_NODE_LOOP bool model0_nodes_unchanged(const Model0Cache& m, int nmax) {
    const CBRecord& c = CB;
    int same = 1;
    for (int k = 1; k <= nmax; ++k) {
        const double nn = electron_density(k), np = hole_density(k);
        same &= int(m.temperature[k] == c.TNODE(k)) & int(m.ns_n[k] == nn) & int(m.ns_p[k] == np);
    }
    return same != 0;
}

KAVRO_NODE_LOOP void store_model0_nodes(const Model0Cache& m, int nmax) {
    CBRecord& c = CB;
    for (int k = 1; k <= nmax; ++k) {
        c.MUN(k) = m.mu_n[k];
        c.MUP(k) = m.mu_p[k];
        c.DMNDN(k) = m.dmu_n[k];
        c.DMNDP(k) = m.dmu_n[k];
        c.DMPDN(k) = m.dmu_p[k];
        c.DMPDP(k) = m.dmu_p[k];
    }
}

// ---- High-field mobility

// Sign of a value as +1 or -1; zero counts as positive.
inline int sign_of(double v) { return v >= 0.0 ? 1 : -1; }

// Parameters of one carrier's saturation.
struct Saturation {
    double p1, p2, p3, p4;  // beta = p1 * T**p2, v = p3 * T**p4
};

// Saturation velocity v = p3 * T**p4 and exponent beta = p1 * T**p2 of one
// carrier at an interval temperature whose logarithm is lt.
struct SaturationAt {
    double v, beta;
};
inline SaturationAt saturation_at(const Saturation& s, double lt) {
    return {s.p3 * std::exp(s.p4 * lt), s.p1 * std::exp(s.p2 * lt)};
}

// q = r**beta, d = 1 + q and w = d**(1/beta) for a ratio r = mu |E| / v;
// the two exponents of the usual parameter sets (1 for holes, 2 for
// electrons) need no logarithm.
struct SaturationTerms {
    double q, d, w;
};
template <int BETA>
inline __attribute__((always_inline)) SaturationTerms fixed_exponent_terms(double r) {
    const double q = BETA == 2 ? r * r : r;
    const double d = 1.0 + q;
    return {q, d, BETA == 2 ? std::sqrt(d) : d};
}
inline SaturationTerms saturation_terms(double r, double beta) {
    if (beta == 1.0) return fixed_exponent_terms<1>(r);
    if (beta == 2.0) return fixed_exponent_terms<2>(r);
    const double q = std::exp(beta * std::log(r));
    const double d = 1.0 + q;
    return {q, d, std::exp(std::log(d) / beta)};
}

// Saturation of one carrier in an interval. mu is the low-field interval
// mobility on entry and the field-dependent one on return; hfd and (when
// given) hfm receive the sensitivity terms.
inline void saturate(const SaturationAt& s, double efeld, double j, double& mu, double& hfd, double* hfm) {
    const CBRecord& c = CB;
    const double v = s.v;
    const double E = std::fabs(efeld);
    if (E >= c.BIG) {
        const double r = mu * E / v;
        mu = v / E;
        hfd = -j / efeld;
        if (hfm) *hfm = j / (r * r);
        return;
    }
    const double r = mu * E / v;
    const auto [q, d, w] = saturation_terms(r, s.beta);
    mu = mu / w;
    hfd = -q * j / (d * efeld);
    if (hfm) *hfm = (j / d) / w;
}

Saturation electron_saturation() { return {CB.HEN1, CB.HEN2, CB.HEN3, CB.HEN4}; }
Saturation hole_saturation() { return {CB.HEP1, CB.HEP2, CB.HEP3, CB.HEP4}; }

// The deck lets HEN3 = 0 through; a zero saturation velocity has no meaning
// here and would only divide by zero.
void check_electron_velocity() {
    if (CB.HEN3 <= CB.TINY) input_fault(" wrong input HEN3.EQ.0D0: zero saturation velocity in HIFLD", nullptr);
}

// Both carriers of interval k, with their saturation parameters at the
// interval temperature; HIFLD0 passes the HFMN/HFMP slots.
inline void saturate_interval(int k, const SaturationAt& sn, const SaturationAt& sp, bool with_hfm) {
    CBRecord& c = CB;
    const double efeld = c.EFELD(k);
    const int sf = sign_of(efeld);
    if (sign_of(c.JN(k)) == sf) {
        check_electron_velocity();
        saturate(sn, efeld, c.JN(k), c.MUN(k), HFDN(k), with_hfm ? &HFMN(k) : nullptr);
    }
    if (sign_of(c.JP(k)) == sf) saturate(sp, efeld, c.JP(k), c.MUP(k), HFDP(k), with_hfm ? &HFMP(k) : nullptr);
}

// The saturation parameters of every interval, kept between the passes as
// the low-field factors are: made anew for an interval whose temperature
// moved, and for all when a parameter changed.
struct SaturationCache {
    bool valid = false;
    Saturation electron{}, hole{};
    double temperature[INTERVALS + 1];
    SaturationAt at_n[INTERVALS + 1], at_p[INTERVALS + 1];
};
SaturationCache saturation_cache;

inline bool operator==(const Saturation& a, const Saturation& b) {
    return a.p1 == b.p1 && a.p2 == b.p2 && a.p3 == b.p3 && a.p4 == b.p4;
}

// The exponent beta of a carrier when it is the same 1 or 2 at every
// temperature (p2 = 0), else 0.
inline double fixed_exponent(const Saturation& s) {
    if (s.p2 != 0.0) return 0.0;
    return s.p1 == 1.0 || s.p1 == 2.0 ? s.p1 : 0.0;
}

// One carrier over all intervals with a fixed exponent of 1 or 2, without a
// branch per interval so that the loop runs on vectors: an interval whose
// field is not above tiny, or whose current runs against the field, keeps
// its values.
template <int BETA>
inline __attribute__((always_inline)) void saturate_carrier_body(int nmax, double tiny, const SaturationAt* at,
                                                                 const double* __restrict efeld,
                                                                 const double* __restrict j, double* __restrict mu,
                                                                 double* __restrict hfd, double* __restrict hfm) {
    for (int k = 1; k < nmax; ++k) {
        const double e = efeld[k], jk = j[k], m = mu[k];
        const double E = std::fabs(e);
        const bool on = !(E <= tiny) & ((jk >= 0.0) == (e >= 0.0));
        const auto [q, d, w] = fixed_exponent_terms<BETA>(m * E / at[k].v);
        // Everything is computed for every interval, then chosen.
        const double m_sat = m / w, hfd_sat = -q * jk / (d * e), hfm_sat = (jk / d) / w;
        const double h = hfd[k], g = hfm[k];
        mu[k] = on ? m_sat : m;
        hfd[k] = on ? hfd_sat : h;
        hfm[k] = on ? hfm_sat : g;
    }
}

// One function per exponent: a function compiled for several processors
// cannot be a template.
KAVRO_NODE_LOOP void saturate_carrier_1(int nmax, double tiny, const SaturationAt* at, const double* efeld,
                                        const double* j, double* mu, double* hfd, double* hfm) {
    saturate_carrier_body<1>(nmax, tiny, at, efeld, j, mu, hfd, hfm);
}
KAVRO_NODE_LOOP void saturate_carrier_2(int nmax, double tiny, const SaturationAt* at, const double* efeld,
                                        const double* j, double* mu, double* hfd, double* hfm) {
    saturate_carrier_body<2>(nmax, tiny, at, efeld, j, mu, hfd, hfm);
}

void saturate_carrier(int nmax, double beta, double tiny, const SaturationAt* at, const double* efeld,
                      const double* j, double* mu, double* hfd, double* hfm) {
    if (beta == 2.0)
        saturate_carrier_2(nmax, tiny, at, efeld, j, mu, hfd, hfm);
    else
        saturate_carrier_1(nmax, tiny, at, efeld, j, mu, hfd, hfm);
}

// Whether |a[k]| >= limit for any k < n (a NaN is not).
KAVRO_NODE_LOOP bool any_magnitude_at_least(const double* a, int n, double limit) {
    bool any = false;
    for (int k = 0; k < n; ++k) any |= std::fabs(a[k]) >= limit;
    return any;
}

// The high-field terms of intervals 2..nmax before any saturation: no field
// derivative, the mobility factor of the current its low-field current.
KAVRO_NODE_LOOP void start_high_field_terms(int nmax, double zero, const double* __restrict jn,
                                            const double* __restrict jp, double* __restrict hfdn,
                                            double* __restrict hfdp, double* __restrict hfmn,
                                            double* __restrict hfmp) {
    for (int k = 1; k < nmax; ++k) {
        hfdn[k] = zero;
        hfdp[k] = zero;
        hfmn[k] = jn[k];
        hfmp[k] = jp[k];
    }
}

// HIFLD0's saturation of every interval on vectors, where it can: both
// carriers with a fixed exponent of 1 or 2, no field beyond BIG (its limit
// form) and a usable electron saturation velocity. Returns false, having done
// nothing, where it cannot.
bool saturate_all_intervals(const SaturationCache& m, int nmax, double tiny) {
    CBRecord& c = CB;
    const double bn = fixed_exponent(m.electron), bp = fixed_exponent(m.hole);
    if (bn == 0.0 || bp == 0.0 || c.HEN3 <= c.TINY) return false;
    // The largest field magnitude (NaN left out) would not lie below BIG.
    if (!(0.0 < c.BIG) || any_magnitude_at_least(&c.EFELD(2), nmax - 1, c.BIG)) return false;
    // Arrays from element 1 on (interval 2 is index 1).
    saturate_carrier(nmax, bn, tiny, m.at_n + 1, c.EFELD.data(), c.JN.data(), c.MUN.data(), HFDN.data(),
                     HFMN.data());
    saturate_carrier(nmax, bp, tiny, m.at_p + 1, c.EFELD.data(), c.JP.data(), c.MUP.data(), HFDP.data(),
                     HFMP.data());
    c.I = nmax + 1;
    return true;
}

}  // namespace

void MOBIL1(const int& K) {
    const CBRecord& c = CB;
    const double T = c.TNODE(K);
    const double theta = std::log(T) - c.LNTREF;
    if (c.MUTYP == 1)
        mobility_model1(K, T, theta);
    else
        mobility_model0(K, electron_factors(theta), hole_factors(theta));
}

void MOBIL1_ALL(int nmax) {
    const CBRecord& c = CB;
    if (c.MUTYP == 1) {
        for (int k = 1; k <= nmax; ++k) MOBIL1(k);
        return;
    }
    Model0Cache& m = model0_cache;
    const Model0Parameters now = model0_parameters();
    if (!m.valid || !(m.parameters == now)) {
        m.parameters = now;
        m.valid = true;
        // NaN never equals itself: every node is evaluated below.
        std::fill_n(m.temperature, NODES + 1, std::numeric_limits<double>::quiet_NaN());
    }
    if (!model0_nodes_unchanged(m, nmax)) {
        constexpr double none = std::numeric_limits<double>::quiet_NaN();
        for (int k = 1; k <= nmax; ++k) {
            const double T = c.TNODE(k);
            if (!(m.temperature[k] == T)) {
                const double theta = std::log(T) - c.LNTREF;
                m.electron[k] = electron_factors(theta);
                m.hole[k] = hole_factors(theta);
                m.temperature[k] = T;
                m.ns_n[k] = m.ns_p[k] = none;
            }
            const double nn = electron_density(k), np = hole_density(k);
            if (!(m.ns_n[k] == nn)) {
                const Model0Carrier e = model0_carrier(m.electron[k], nn, c.HMUN8, c.HMUN9, true);
                m.ns_n[k] = nn;
                m.mu_n[k] = e.mu;
                m.dmu_n[k] = e.dmu;
            }
            if (!(m.ns_p[k] == np)) {
                const Model0Carrier h = model0_carrier(m.hole[k], np, c.HMUP8, c.HMUP9, false);
                m.ns_p[k] = np;
                m.mu_p[k] = h.mu;
                m.dmu_p[k] = h.dmu;
            }
        }
    }
    store_model0_nodes(m, nmax);
}

void HIFLD1(const int& K) {
    CBRecord& c = CB;
    HFDN(K) = c.ZERO;
    HFDP(K) = c.ZERO;
    if (std::fabs(c.EFELD(K)) <= c.TINY || !bool(c.LOGMUE)) return;
    const double lt = std::log(c.TEMPZ(K));
    saturate_interval(K, saturation_at(electron_saturation(), lt), saturation_at(hole_saturation(), lt), false);
}

void HIFLD0() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    // Arrays from element 1 on (interval 2 is index 1).
    start_high_field_terms(nmax, c.ZERO, c.JN.data(), c.JP.data(), HFDN.data(), HFDP.data(), HFMN.data(),
                           HFMP.data());
    int i = std::max(nmax + 1, 2);
    c.I = i;
    if (!bool(c.LOGMUE)) return;
    SaturationCache& m = saturation_cache;
    const Saturation en = electron_saturation(), ep = hole_saturation();
    if (!m.valid || !(m.electron == en) || !(m.hole == ep)) {
        m.valid = true;
        m.electron = en;
        m.hole = ep;
        // NaN never equals itself: every interval is evaluated below.
        std::fill_n(m.temperature, INTERVALS + 1, std::numeric_limits<double>::quiet_NaN());
    }
    const double tiny = c.TINY;
    for (i = 2; i <= nmax; ++i) {
        const double t = c.TEMPZ(i);
        if (!(m.temperature[i] == t)) {
            const double lt = std::log(t);
            m.at_n[i] = saturation_at(en, lt);
            m.at_p[i] = saturation_at(ep, lt);
            m.temperature[i] = t;
        }
    }
    if (saturate_all_intervals(m, nmax, tiny)) return;
    for (i = 2; i <= nmax; ++i) {
        if (std::fabs(c.EFELD(i)) <= tiny) continue;
        c.I = i;
        saturate_interval(i, m.at_n[i], m.at_p[i], true);
    }
    c.I = i;
}

}  // namespace sim
