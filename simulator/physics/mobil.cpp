// Low-field mobility of a node (MOBIL1) and velocity saturation of the
// interval mobilities (HIFLD0, HIFLD1).
//
// MOBIL1 stores half of each node mobility: the callers add the two end-node
// values of an interval to get its mobility. HIFLD turns that interval
// mobility into mu0 / (1 + (mu0 |E| / v)**beta)**(1/beta) for each carrier
// whose current density has the sign of the field.
#include "simulator/physics/mobil.h"

#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/cb.h"
#include "simulator/control/newpag.h"
#include "simulator/control/prgend.h"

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
void mobility_model0(const int& K, double theta) {
    CBRecord& c = CB;
    const double ntot = c.NTOT(K);
    const double excess = c.N(K) + c.P(K) - ntot;

    const double Nn = excess * c.HMUN9 + ntot;
    const double an = c.HMUN5 * std::exp(c.HMUN6 * theta);
    const double qn = std::pow(std::exp(c.HMUN7 * theta) * Nn / c.HMUN8, an);
    const double Dn = c.ONE + qn;
    const double Bn = c.HMUN2 * std::exp(c.HMUN4 * theta) / Dn;
    c.MUN(K) = c.HMUN1 * std::exp(c.HMUN3 * theta) + Bn;

    const double Np = excess * c.HMUP9 + ntot;
    const double ap = c.HMUP5 * std::exp(c.HMUP6 * theta);
    const double qp = std::pow(std::exp(c.HMUP7 * theta) * Np / c.HMUP8, ap);
    const double Dp = c.ONE + qp;
    const double Bp = c.HMUP2 * std::exp(c.HMUP4 * theta) / Dp;
    c.MUP(K) = c.HMUP1 * std::exp(c.HMUP3 * theta) + Bp;

    // N and P enter only through their sum
    const double dn = -Bn * qn * c.HMUN9 * an / (Dn * Nn);
    const double dp = -c.HMUP9 * ap * qp * Bp / (Dp * Np);
    c.DMNDN(K) = dn;
    c.DMNDP(K) = dn;
    c.DMPDN(K) = dp;
    c.DMPDP(K) = dp;
}

// ---- High-field mobility

// Sign of a value as +1 or -1; zero counts as positive.
inline int sign_of(double v) { return v >= 0.0 ? 1 : -1; }

// Parameters of one carrier's saturation.
struct Saturation {
    double p1, p2, p3, p4;  // beta = p1 * T**p2, v = p3 * T**p4
};

// Saturation of one carrier in an interval. mu is the low-field interval
// mobility on entry and the field-dependent one on return; hfd and (when
// given) hfm receive the sensitivity terms.
inline void saturate(const Saturation& s, double lt, double efeld, double j, double& mu, double& hfd,
                     double* hfm) {
    const CBRecord& c = CB;
    const double v = s.p3 * std::exp(s.p4 * lt);
    const double E = std::fabs(efeld);
    if (E >= c.BIG) {
        const double r = mu * E / v;
        mu = v / E;
        hfd = -j / efeld;
        if (hfm) *hfm = j / (r * r);
        return;
    }
    const double beta = s.p1 * std::exp(s.p2 * lt);
    const double r = mu * E / v;
    const double q = std::exp(beta * std::log(r));
    const double d = c.ONE + q;
    const double w = std::exp(std::log(d) / beta);
    mu = mu / w;
    hfd = -q * j / (d * efeld);
    if (hfm) *hfm = (j / d) / w;
}

// Both carriers of interval k; HIFLD0 passes the HFMN/HFMP slots.
inline void saturate_interval(int k, bool with_hfm) {
    CBRecord& c = CB;
    const double efeld = c.EFELD(k);
    const int sf = sign_of(efeld);
    const double lt = std::log(c.TEMPZ(k));
    if (sign_of(c.JN(k)) == sf) {
        // The deck lets HEN3 = 0 through; a zero saturation velocity has no
        // meaning here and would only divide by zero.
        if (c.HEN3 <= c.TINY) input_fault(" wrong input HEN3.EQ.0D0: zero saturation velocity in HIFLD", nullptr);
        saturate({c.HEN1, c.HEN2, c.HEN3, c.HEN4}, lt, efeld, c.JN(k), c.MUN(k), HFDN(k),
                 with_hfm ? &HFMN(k) : nullptr);
    }
    if (sign_of(c.JP(k)) == sf)
        saturate({c.HEP1, c.HEP2, c.HEP3, c.HEP4}, lt, efeld, c.JP(k), c.MUP(k), HFDP(k),
                 with_hfm ? &HFMP(k) : nullptr);
}

}  // namespace

void MOBIL1(const int& K) {
    const CBRecord& c = CB;
    const double T = c.TNODE(K);
    const double theta = std::log(T) - c.LNTREF;
    if (c.MUTYP == 1)
        mobility_model1(K, T, theta);
    else
        mobility_model0(K, theta);
}

void HIFLD1(const int& K) {
    CBRecord& c = CB;
    HFDN(K) = c.ZERO;
    HFDP(K) = c.ZERO;
    if (std::fabs(c.EFELD(K)) <= c.TINY || !bool(c.LOGMUE)) return;
    saturate_interval(K, false);
}

void HIFLD0() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    int i = 2;
    for (; i <= nmax; ++i) {
        HFDN(i) = c.ZERO;
        HFDP(i) = c.ZERO;
        HFMN(i) = c.JN(i);
        HFMP(i) = c.JP(i);
    }
    c.I = i;
    if (!bool(c.LOGMUE)) return;
    const double tiny = c.TINY;
    for (i = 2; i <= nmax; ++i) {
        if (std::fabs(c.EFELD(i)) <= tiny) continue;
        c.I = i;
        saturate_interval(i, true);
    }
    c.I = i;
}

}  // namespace sim
