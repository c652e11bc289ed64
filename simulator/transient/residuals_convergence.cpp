// Last evaluation stage of every Newton pass: Joule and contact heat, the
// residuals of the two continuity equations with the currents of the inner
// contacts, the diode and snubber energies of the step, and the convergence
// test that decides where the pass goes on.
#include <algorithm>
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/physics/node_loops.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

// Each interval hands half of its power per area to each of its two nodes.
// The narrowing factors are taken at the interval temperature, as every other
// use of the narrowing in the step takes them at the local temperature.
KAVRO_NODE_LOOP void joule_heat() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    // The power of every interval first; then each node takes the halves of
    // its two intervals, the left one first.
    static double h[INTERVALS + 1];
    for (int i = 2; i <= nmax; ++i) {
        const double dt = c.TEMPZ(i) - c.TREF;
        const double fc = 1.0 + c.BGNCTK * dt;
        const double fv = 1.0 + c.BGNVTK * dt;
        h[i] = 0.5 * ((c.JN(i) + c.JP(i)) * c.EFELD(i) * c.DX(i) + fv * c.JP(i) * (c.BGNV(i) - c.BGNV(i - 1)) -
                      fc * c.JN(i) * (c.BGNC(i) - c.BGNC(i - 1)));
    }
    if (nmax >= 2) c.AEJ(1) += h[2] / c.DXZ(1);
    for (int k = 2; k <= nmax - 1; ++k) c.AEJ(k) = (c.AEJ(k) + h[k] / c.DXZ(k)) + h[k + 1] / c.DXZ(k);
    if (nmax >= 2) c.AEJ(nmax) += h[nmax] / c.DXZ(nmax);
    // Surface recombination at a contact releases the band gap per carrier,
    // the total contact current the contact heat voltage.
    c.AEJ(1) += (c.JN(1) * c.EG(1) + c.EKONL * c.JDI(1)) / c.DXZ(1);
    c.AEJ(nmax) += (c.JP(nmax + 1) * c.EG(nmax) + c.EKONR * c.JDI(nmax + 1)) / c.DXZ(nmax);
}

// Continuity residuals of every node; returns the heat per area of the device.
KAVRO_NODE_LOOP double continuity_residuals() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double b0 = c.BDF0, b1 = c.BDF1, b2 = c.BDF2;
    double s = 0.0;
    for (int i = 1; i <= nmax; ++i) {
        c.FN(i) = (c.JN(i + 1) - c.JN(i)) * c.CDIV(i) - (b0 * c.N(i) + c.REKN(i) + b1 * c.N1(i) + b2 * c.N2(i));
        c.FP(i) = -(b0 * c.P(i) + c.REKP(i) + b1 * c.P1(i) + b2 * c.P2(i)) - (c.JP(i + 1) - c.JP(i)) * c.CDIV(i);
        s += c.AEJ(i) * c.DXZ(i);
    }
    return s;
}

// Diode power and the energies of the step by the trapezoidal rule.
void power_and_energies(double heat_per_area) {
    CBRecord& c = CB;
    c.PDIO = c.AQUER * heat_per_area;
    const double dt = (c.T - c.TOLD1) * c.TSCALE;
    c.WDIO = c.WDIO1 + 0.5 * dt * (c.PDIO + c.PDIO1);
    c.WR = c.WR1 + 0.5 * dt * c.R * (c.IC * c.IC + c.IC1 * c.IC1);
}

// The current of an inner contact enters the row of the majority carrier of
// its node.
void inject(int node, double current_density_rate) {
    CBRecord& c = CB;
    if (c.ND(node) > c.NA(node))
        c.FN(node) -= current_density_rate;
    else
        c.FP(node) += current_density_rate;
}

void inner_contacts() {
    CBRecord& c = CB;
    inject(c.IANOD, c.IAN * STEPW.FANOD);
    const double irg = c.UG / c.RG;
    inject(c.IGATE, (c.IG - irg) * STEPW.FGATE);
}

// Largest residual measured as a current density relative to the local total
// current density plus 0.1 A/cm**2: the largest of the three residuals of
// every node first, on vectors, then the largest of those.
KAVRO_NODE_LOOP void node_residual_measures(const CBRecord& c, int nmax, double* __restrict m) {
    for (int i = 1; i <= nmax; ++i) {
        const double d = 0.1 + std::max(std::fabs(c.JDI(i)), std::fabs(c.JDI(i + 1)));
        const double dn = d * c.CDIV(i);
        const double a = std::fabs(c.FN(i)) / dn, b = std::fabs(c.FP(i)) / dn, e = std::fabs(FE(i)) / d;
        m[i - 1] = larger(larger(larger(0.0, a), b), e);
    }
}

double convergence_measure() {
    CBRecord& c = CB;
    static double measures[NODES];
    node_residual_measures(c, c.NMAX, measures);
    return largest_of(measures, c.NMAX, 0.0);
}

void decide(double convm) {
    CBRecord& c = CB;
    c.KONV(4) = convm <= 100.0 * c.EM6;
    c.DELTA = c.ZERO;
    c.KONV(5) = c.ITNUM < 4;
    c.CONVGD = c.KONV(5);
    if (bool(c.DTCLMP)) c.CONVGD = true;
    if (bool(c.KONV(2)) && bool(c.KONV(3)) && bool(c.KONV(4))) c.CONVGD = true;
}

}  // namespace

void step_residuals_and_convergence() {
    joule_heat();
    power_and_energies(continuity_residuals());
    inner_contacts();
    FE(1) = CB.ZERO;
    CB.KONV(6) = true;
    decide(convergence_measure());
}

}  // namespace sim
