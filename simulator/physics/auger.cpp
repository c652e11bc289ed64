// Auger recombination with temperature-dependent coefficients. It starts the
// recombination rates REKN, REKP of a Newton pass (the callers add the centre
// terms afterwards) and adds its derivatives to the rate derivatives. The
// generation term uses the equilibrium densities, so a node in equilibrium
// recombines nothing.
#include "simulator/physics/auger.h"

#include "simulator/ground/cb.h"
#include "simulator/physics/node_loops.h"

namespace sim {

namespace {

struct AugerTerms {
    double R, dRdN, dRdP;
};

// Auger coefficients of a node at temperature T.
inline double electron_coefficient(const CBRecord& c, double T) { return (c.ANTK2 * T + c.ANTK1) * T + c.AN0; }
inline double hole_coefficient(const CBRecord& c, double T) { return (c.APTK2 * T + c.APTK1) * T + c.AP0; }

// Rate and derivatives of node i.
inline AugerTerms auger_terms(const CBRecord& c, int i) {
    const double T = c.TNODE(i);
    const double an = electron_coefficient(c, T);
    const double ap = hole_coefficient(c, T);
    const double n = c.N(i), p = c.P(i), ni2 = c.NI2(i);
    const double np = p * n;
    AugerTerms t;
    t.R = (np * n - ni2 * c.N0(i)) * an + (np * p - ni2 * c.P0(i)) * ap;
    t.dRdN = 2.0 * an * np + ap * p * p;
    t.dRdP = an * n * n + 2.0 * ap * np;
    return t;
}

// The same, storing the node's coefficients in ANAUG and APAUG.
inline AugerTerms auger_rate(CBRecord& c, int i) {
    c.ANAUG = electron_coefficient(c, c.TNODE(i));
    c.APAUG = hole_coefficient(c, c.TNODE(i));
    return auger_terms(c, i);
}

}  // namespace

namespace {

// The rates of every node; the coefficients of the last node stay in ANAUG
// and APAUG, as a node-by-node evaluation leaves them.
KAVRO_NODE_LOOP void auger_all_nodes(CBRecord& c, int nmax) {
    for (int i = 1; i <= nmax; ++i) {
        const AugerTerms t = auger_terms(c, i);
        c.REKN(i) = t.R;
        c.REKP(i) = t.R;
        c.DRNDN(i) += t.dRdN;
        c.DRNDP(i) += t.dRdP;
        c.DRPDN(i) += t.dRdN;
        c.DRPDP(i) += t.dRdP;
    }
    if (nmax >= 1) auger_rate(c, nmax);
}

}  // namespace

void AUGER0() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    int i = 1;
    for (; i <= nmax; ++i) {
        c.REKN(i) = c.ZERO;
        c.REKP(i) = c.ZERO;
    }
    if (bool(c.LOGAUG)) auger_all_nodes(c, nmax);
    c.I = i;
}

void AUGER1() {
    CBRecord& c = CB;
    const int i = c.I;
    c.REKN(i) = c.ZERO;
    if (!bool(c.LOGAUG)) return;
    const AugerTerms t = auger_rate(c, i);
    c.REKN(i) = t.R;
    c.DRNDN(i) += t.dRdN;
    c.DRNDP(i) += t.dRdP;
}

}  // namespace sim
