// Surface recombination at the two metal contacts: the boundary currents of
// the carriers and their derivatives by the contact densities.
#include "simulator/physics/surrec.h"

#include <cmath>

#include "simulator/ground/cb.h"

namespace sim {

namespace {

// Recombination current of a contact node with surface velocities sn, sp (in
// current units) and its derivatives by n and p.
struct ContactRecombination {
    double j, djdn, djdp;
};

ContactRecombination contact(double n, double p, double ni2, double sn, double sp) {
    const double k = 1.0 / ((CB.P1SRH + p) / sn + (CB.N1SRH + n) / sp);
    const double j = k * (n * p - ni2);
    return {j, k * (p - j / sp), k * (n - j / sn)};
}

}  // namespace

void SURREC() {
    const int nmax = CB.NMAX;

    const double xl = CB.TNODE(1) / CB.TREF;
    const ContactRecombination left = contact(CB.N(1), CB.P(1), CB.NI2(1), CB.Q12 * CB.SNL0 * std::pow(xl, CB.SNLEX),
                                              CB.Q12 * CB.SPL0 * std::pow(xl, CB.SPLEX));
    CB.JN(1) = left.j;
    CB.JP(1) = CB.JDI(1) - left.j;
    CB.DSNLN = left.djdn;
    CB.DSNLP = left.djdp;

    const double xr = CB.TNODE(nmax) / CB.TREF;
    const ContactRecombination right =
        contact(CB.N(nmax), CB.P(nmax), CB.NI2(nmax), CB.Q12 * CB.SNR0 * std::pow(xr, CB.SNREX),
                CB.Q12 * CB.SPR0 * std::pow(xr, CB.SPREX));
    CB.JP(nmax + 1) = right.j;
    CB.JN(nmax + 1) = CB.JDI(nmax + 1) - right.j;
    CB.DSPRN = right.djdn;
    CB.DSPRP = right.djdp;
}

}  // namespace sim
