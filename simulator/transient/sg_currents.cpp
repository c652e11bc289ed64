// Third stage of every Newton pass: Scharfetter-Gummel current densities of
// every interval (with the temperature gradient and the gradients of the
// band-edge narrowing in the Bernoulli argument), the coefficients the Newton
// matrix is built from, the high-field mobility, the residual of the
// total-current equation and the impact-ionisation generation.
#include "simulator/ground/cb.h"
#include "simulator/physics/avalan.h"
#include "simulator/physics/bernou.h"
#include "simulator/physics/mobil.h"
#include "simulator/physics/node_loops.h"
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

// The arguments of the Bernoulli functions of every interval: field,
// temperature gradient and the gradients of the band-edge narrowing.
KAVRO_NODE_LOOP void bernoulli_arguments(const CBRecord& c, int nmax, double* __restrict argn,
                                         double* __restrict argp) {
    static double edge_a[NODES + 1], edge_b[NODES + 1];
    for (int i = 1; i <= nmax; ++i) {
        const EdgeTerms e = edge_terms(c, i);
        edge_a[i] = e.a;
        edge_b[i] = e.b;
    }
    const double qdk = c.Q / c.KB;
    for (int i = 2; i <= nmax; ++i) {
        const double x = c.EFELD(i) / c.UTDX(i);
        const double y = (c.TNODE(i) - c.TNODE(i - 1)) / (c.TNODE(i) + c.TNODE(i - 1));
        argn[i] = x + y - qdk * (edge_a[i] - edge_a[i - 1]);
        argp[i] = x - y + qdk * (edge_b[i] - edge_b[i - 1]);
    }
}

// The Scharfetter-Gummel coefficients from the Bernoulli values, and the
// low-field currents.
KAVRO_NODE_LOOP void low_field_currents(CBRecord& c, int nmax) {
    double* __restrict cnl = CNL.data();
    double* __restrict cnr = CNR.data();
    double* __restrict cpr = CPR.data();
    double* __restrict cpl = CPL.data();
    for (int i = 2; i <= nmax; ++i) {
        const double gsg = c.KB12 * c.TEMPZ(i) / c.DX(i);
        const double nl = cnl[i - 1] * gsg, nr = cnr[i - 1] * gsg, pr = cpr[i - 1] * gsg, pl = cpl[i - 1] * gsg;
        cnl[i - 1] = nl;
        cnr[i - 1] = nr;
        cpr[i - 1] = pr;
        cpl[i - 1] = pl;
        c.JN(i) = nr * c.N(i) - nl * c.N(i - 1);
        c.JP(i) = pl * c.P(i - 1) - pr * c.P(i);
    }
}

// Bernoulli coefficients and low-field currents (without mobility) of every
// interval: the arguments of all intervals first, then the Bernoulli
// functions of all of them, then the currents.
void bernoulli_currents() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    static double argn[INTERVALS], argp[INTERVALS];
    bernoulli_arguments(c, nmax, argn, argp);
    const int count = nmax - 1;
    if (count > 0) {
        BERNOU_ARRAY(argn + 2, &CNL(2), &CNR(2), &DCNL(2), &DCNR(2), count, c.C47, c.EM4);
        BERNOU_ARRAY(argp + 2, &CPR(2), &CPL(2), &DCPR(2), &DCPL(2), count, c.C47, c.EM4);
    }
    low_field_currents(c, nmax);
}

// Currents with mobility and the residual of the total-current equation:
// conduction plus displacement current against the circuit's JDI.
KAVRO_NODE_LOOP void total_current_residual() {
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
