// The Newton matrix of one pass of the time step: the current couplings of
// every interval added to the block-tridiagonal continuity matrix (whose
// diagonal already holds the local terms of the pass), the impact-ionisation
// derivatives, the couplings between the continuity rows and the interval
// fields, and the field row DFEDE that the closing stage divides by.
#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/physics/avalan.h"
#include "simulator/physics/node_loops.h"
#include "simulator/transient/field_check.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

// Derivatives of JN and JP of interval i with respect to N and P of its right
// node i, and their couplings into the rows of nodes i-1 and i.
KAVRO_NODE_LOOP void right_node_couplings() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    for (int i = 2; i <= nmax; ++i) {
        const double djndn = HFMN(i) * c.DMNDN(i) + c.MUN(i) * CNR(i);
        const double djndp = HFMN(i) * c.DMNDP(i);
        const double djpdn = HFMP(i) * c.DMPDN(i);
        const double djpdp = HFMP(i) * c.DMPDP(i) - c.MUP(i) * CPR(i);
        c.DJNDN(i) = djndn;
        c.DJNDP(i) = djndp;
        c.DJPDN(i) = djpdn;
        c.DJPDP(i) = djpdp;
        c.DFEDNR(i) = djndn + djpdn;
        c.DFEDPR(i) = djndp + djpdp;

        const double fl = c.CDIV(i - 1), fr = c.CDIV(i);
        c.DFNDN(i - 1, 3) = fl * djndn;
        c.DFNDP(i - 1, 3) = fl * djndp;
        c.DFPDN(i - 1, 3) = -(fl * djpdn);
        c.DFPDP(i - 1, 3) = -(fl * djpdp);

        c.DFNDN(i, 2) -= fr * djndn;
        c.DFNDP(i, 2) -= fr * djndp;
        c.DFPDN(i, 2) += fr * djpdn;
        c.DFPDP(i, 2) += fr * djpdp;
    }
}

// Impact-ionisation derivatives with respect to the right node of every
// interval; the generation enters the electron and the hole row alike.
KAVRO_NODE_LOOP void right_node_generation() {
    CBRecord& c = CB;
    AVALN1();
    const int nmax = c.NMAX;
    for (int i = 2; i <= nmax; ++i) {
        const double gn = DGDN(i), gp = DGDP(i);
        c.DFNDN(i - 1, 3) += gn;
        c.DFPDN(i - 1, 3) += gn;
        c.DFNDN(i, 2) += gn;
        c.DFPDN(i, 2) += gn;
        c.DFNDP(i - 1, 3) += gp;
        c.DFPDP(i - 1, 3) += gp;
        c.DFNDP(i, 2) += gp;
        c.DFPDP(i, 2) += gp;
    }
}

// The same for the left node k-1 of interval k. A node's mobility derivatives
// serve both intervals that meet at it.
KAVRO_NODE_LOOP void left_node_couplings() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    for (int k = 2; k <= nmax; ++k) {
        const double djndn = HFMN(k) * c.DMNDN(k - 1) - c.MUN(k) * CNL(k);
        const double djndp = HFMN(k) * c.DMNDP(k - 1);
        const double djpdn = HFMP(k) * c.DMPDN(k - 1);
        const double djpdp = HFMP(k) * c.DMPDP(k - 1) + c.MUP(k) * CPL(k);
        c.DJNDN(k) = djndn;
        c.DJNDP(k) = djndp;
        c.DJPDN(k) = djpdn;
        c.DJPDP(k) = djpdp;
        c.DFEDNL(k) = djndn + djpdn;
        c.DFEDPL(k) = djndp + djpdp;

        const double fk = c.CDIV(k), fl = c.CDIV(k - 1);
        c.DFNDN(k, 1) = -(fk * djndn);
        c.DFNDP(k, 1) = -(fk * djndp);
        c.DFPDN(k, 1) = fk * djpdn;
        c.DFPDP(k, 1) = fk * djpdp;

        c.DFNDN(k - 1, 2) += fl * djndn;
        c.DFNDP(k - 1, 2) += fl * djndp;
        c.DFPDN(k - 1, 2) -= fl * djpdn;
        c.DFPDP(k - 1, 2) -= fl * djpdp;
    }
}

KAVRO_NODE_LOOP void left_node_generation() {
    CBRecord& c = CB;
    AVALN1();
    const int nmax = c.NMAX;
    for (int k = 2; k <= nmax; ++k) {
        const double gn = DGDN(k), gp = DGDP(k);
        c.DFNDN(k, 1) += gn;
        c.DFPDN(k, 1) += gn;
        c.DFNDN(k - 1, 2) += gn;
        c.DFPDN(k - 1, 2) += gn;
        c.DFNDP(k, 1) += gp;
        c.DFPDP(k, 1) += gp;
        c.DFNDP(k - 1, 2) += gp;
        c.DFPDP(k - 1, 2) += gp;
    }
}

// Field derivatives of the interval currents (Scharfetter-Gummel part through
// the Bernoulli derivatives, high-field part), their couplings into the
// continuity rows, and the field row with its displacement-current term.
KAVRO_NODE_LOOP void field_couplings() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double q12 = c.Q12;  // charge of one density unit per cm**3
    const double bdfs0 = STEPW.BDFS0;
    for (int i = 2; i <= nmax; ++i) {
        const double djnde = ((DCNR(i) * c.N(i) - DCNL(i) * c.N(i - 1)) * q12 + HFDN(i)) * c.MUN(i);
        const double djpde = ((DCPL(i) * c.P(i - 1) - DCPR(i) * c.P(i)) * q12 + HFDP(i)) * c.MUP(i);
        DJNDE(i) = djnde;
        DJPDE(i) = djpde;
        const double fl = c.CDIV(i - 1), fr = c.CDIV(i);
        c.DFNDER(i - 1) = fl * djnde;
        c.DFPDER(i - 1) = -(fl * djpde);
        c.DFNDEL(i) = -(fr * djnde);
        c.DFPDEL(i) = fr * djpde;
        c.DFEDE(i) = djnde + djpde + bdfs0 * c.EPSZ(i);
    }
}

}  // namespace

void check_field_coefficients() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    for (int i = 2; i <= nmax; ++i) {
        if (std::fabs(c.DFEDE(i)) > c.TINY) continue;
        if (c.IUERR == c.IUPROT) NEWPAG(c.IUPROT, c.LINES, 2);
        platform::write_fmt(c.IUERR, "(/, ' DFEDE(', I4, A)", {i, MSGT(121)});
        PRGEND(4);
    }
}

void step_newton_matrix() {
    const bool ava = bool(CB.AVA);
    right_node_couplings();
    if (ava) right_node_generation();
    left_node_couplings();
    if (ava) left_node_generation();
    field_couplings();
    check_field_coefficients();
}

}  // namespace sim
