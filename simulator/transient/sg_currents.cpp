// Third stage of every Newton pass: Scharfetter-Gummel current densities of
// every interval (with the temperature gradient and the gradients of the
// band-edge narrowing in the Bernoulli argument), the coefficients the Newton
// matrix is built from, the high-field mobility, the residual of the
// total-current equation and the impact-ionisation generation.
#include "simulator/cb.h"
#include "simulator/physics/avalan.h"
#include "simulator/physics/bernou.h"
#include "simulator/physics/mobil.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

// Narrowing of the conduction (a) and valence (b) band edge of node i at its
// temperature, divided by that temperature.
struct EdgeTerms {
    double a, b;
};
inline EdgeTerms edge_terms(const CBRecord& c, int i) {
    const double t = c.TNODE(i);
    const double dt = t - c.TREF;
    return {(1.0 + c.BGNCTK * dt) * c.BGNC(i) / t, (1.0 + c.BGNVTK * dt) * c.BGNV(i) / t};
}

// Bernoulli coefficients and low-field currents (without mobility) of every
// interval.
void bernoulli_currents() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double qdk = c.Q / c.KB;
    EdgeTerms prev = edge_terms(c, 1);
    for (int i = 2; i <= nmax; ++i) {
        const double x = c.EFELD(i) / c.UTDX(i);
        const double y = (c.TNODE(i) - c.TNODE(i - 1)) / (c.TNODE(i) + c.TNODE(i - 1));
        const EdgeTerms cur = edge_terms(c, i);
        const double argn = x + y - qdk * (cur.a - prev.a);
        const double argp = x - y + qdk * (cur.b - prev.b);
        const double gsg = c.KB12 * c.TEMPZ(i) / c.DX(i);
        BERNOU(argn, CNL(i), CNR(i), DCNL(i), DCNR(i), c.ZERO, c.HALF, c.ONE, c.TWO, c.THREE, c.SIX, c.EIGHT,
               c.C24, c.C47, c.EM4);
        BERNOU(argp, CPR(i), CPL(i), DCPR(i), DCPL(i), c.ZERO, c.HALF, c.ONE, c.TWO, c.THREE, c.SIX, c.EIGHT,
               c.C24, c.C47, c.EM4);
        CNL(i) *= gsg;
        CNR(i) *= gsg;
        CPR(i) *= gsg;
        CPL(i) *= gsg;
        c.JN(i) = CNR(i) * c.N(i) - CNL(i) * c.N(i - 1);
        c.JP(i) = CPL(i) * c.P(i - 1) - CPR(i) * c.P(i);
        prev = cur;
    }
}

// Currents with mobility and the residual of the total-current equation:
// conduction plus displacement current against the circuit's JDI.
void total_current_residual() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double b0 = STEPW.BDFS0, b1 = STEPW.BDFS1, b2 = STEPW.BDFS2;
    for (int i = 2; i <= nmax; ++i) {
        c.JN(i) *= c.MUN(i);
        c.JP(i) *= c.MUP(i);
        FE(i) = c.JP(i) + c.JN(i) - c.JDI(i) +
                c.EPSZ(i) * (b0 * c.EFELD(i) + b1 * c.EFELD1(i) + b2 * c.EFELD2(i));
    }
}

// Each generated pair takes the band-gap energy from the lattice.
void impact_ionisation() {
    CBRecord& c = CB;
    AVALN0();
    for (int i = 1; i <= c.NMAX; ++i) {
        c.REKN(i) -= GENAV(i);
        c.REKP(i) -= GENAV(i);
        c.AEJ(i) -= c.Q18 * GENAV(i) * c.EG(i);
    }
}

}  // namespace

void step_currents() {
    bernoulli_currents();
    HIFLD0();
    total_current_residual();
    if (bool(CB.AVA)) impact_ionisation();
}

}  // namespace sim
