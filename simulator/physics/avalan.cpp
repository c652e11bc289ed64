// Impact ionisation: coefficients a * exp(b / |E|) with b linear in the
// interval temperature, the pair generation of the intervals and nodes, and
// the derivatives the Newton Jacobians take of it. Intervals whose field does
// not exceed EAVMIN generate nothing.
//
// The generation of interval I (I = 2 .. NMAX) is stored at GENAVZ(I - 1).
#include "simulator/physics/avalan.h"

#include <cmath>

#include "simulator/ground/cb.h"

namespace sim {

namespace {

// The coefficient of a carrier, carrying the sign of its current density
// (a zero current density counts as positive).
inline double signed_coefficient(double alpha, double j) {
    const double a = std::fabs(alpha);
    return j < 0.0 ? -a : a;
}

}  // namespace

void AVALN0() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double emin = c.EAVMIN;
    const double an = c.ALNMS, ap = c.ALPMS;
    const double ntk = c.ALNTK, nex = c.ALNEX, ptk = c.ALPTK, pex = c.ALPEX;
    const double tref = c.TREF;

    int i = 2;
    for (; i <= nmax; ++i) {
        const double E = std::fabs(c.EFELD(i));
        if (E > emin) {
            const double dT = c.TEMPZ(i) - tref;
            const double alphan = an * std::exp((ntk * dT + nex) / E);
            const double alphap = ap * std::exp((dT * ptk + pex) / E);
            ALPHAN(i) = alphan;
            ALPHAP(i) = alphap;
            GENAVZ(i - 1) = std::fabs(c.JN(i)) * alphan + std::fabs(c.JP(i)) * alphap;
        } else {
            ALPHAN(i) = c.ZERO;
            ALPHAP(i) = c.ZERO;
            GENAVZ(i - 1) = c.ZERO;
        }
    }
    // a node takes both neighbouring intervals (intervals I and I + 1 are
    // elements I - 1 and I)
    for (i = 2; i <= nmax - 1; ++i) GENAV(i) = GENAVZ(i - 1) + GENAVZ(i);
    c.I = i;
    GENAV(1) = GENAVZ(1);
    GENAV(nmax) = GENAVZ(nmax - 1);
}

void AVALN1() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double emin = c.EAVMIN;
    int i = 2;
    for (; i <= nmax; ++i) {
        if (std::fabs(c.EFELD(i)) > emin) {
            const double sn = signed_coefficient(ALPHAN(i), c.JN(i));
            const double sp = signed_coefficient(ALPHAP(i), c.JP(i));
            DGDN(i) = sn * c.DJNDN(i) + sp * c.DJPDN(i);
            DGDP(i) = sn * c.DJNDP(i) + sp * c.DJPDP(i);
        } else {
            DGDN(i) = c.ZERO;
            DGDP(i) = c.ZERO;
        }
    }
    c.I = i;
}

void AVALN2() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double emin = c.EAVMIN;
    const double ntk = c.ALNTK, nex = c.ALNEX, ptk = c.ALPTK, pex = c.ALPEX;
    const double tref = c.TREF;
    int i = 2;
    for (; i <= nmax; ++i) {
        const double efeld = c.EFELD(i);
        const double E = std::fabs(efeld);
        if (E > emin) {
            const double dT = c.TEMPZ(i) - tref;
            const double jn = c.JN(i), jp = c.JP(i);
            const double sn = signed_coefficient(ALPHAN(i), jn);
            const double sp = signed_coefficient(ALPHAP(i), jp);
            // d/dE of exp(b/|E|) is -exp(b/|E|) * b / (|E| * E)
            const double R = (std::fabs(jn) * ALPHAN(i) * (ntk * dT + nex) +
                              std::fabs(jp) * ALPHAP(i) * (dT * ptk + pex)) /
                             (-E * efeld);
            DGDE(i) = sp * DJPDE(i) + (sn * DJNDE(i) + R);
        } else {
            DGDE(i) = c.ZERO;
        }
    }
    c.I = i;
}

void AVALN3(const int& K) {
    CBRecord& c = CB;
    const double E = std::fabs(c.EFELD(K));
    if (E > c.EAVMIN)
        c.GENAV1 = std::fabs(c.JN(K)) * c.ALNMS * std::exp(c.ALNEXT / E) +
                   std::fabs(c.JP(K)) * c.ALPMS * std::exp(c.ALPEXT / E);
    else
        c.GENAV1 = c.ZERO;
}

}  // namespace sim
