// Second stage of every Newton pass: the total net recombination rates of the
// two continuity equations, the heat the recombination releases into the
// lattice, and the local (diagonal) terms of the Newton matrix, completed by
// the surface recombination at the two contacts.
#include <utility>

#include "simulator/ground/cb.h"
#include "simulator/physics/centre_rates.h"
#include "simulator/physics/node_loops.h"
#include "simulator/physics/surrec.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

// Energy released by the captures into one level: an electron gives the
// level's distance below the conduction-band edge, a hole the rest of the gap.
inline double heat_below_ec(double depth, double eg, double rcn, double rcp) {
    return depth * rcn + (eg - depth) * rcp;
}
inline double heat_above_ev(double height, double eg, double rcn, double rcp) {
    return (eg - height) * rcn + height * rcp;
}

// Recombination heat of node i in V times the family rate unit; rekn is the
// Auger rate that AUGER0 left in REKN.
double recombination_heat(const CBRecord& c, int i, double rekn) {
    const double eg = c.EG(i);
    const double dt = c.TNODE(i) - c.TREF;
    const double dec = (1.0 + c.BGNCTK * dt) * c.BGNC(i);
    const double dev = (1.0 + c.BGNVTK * dt) * c.BGNV(i);

    double q = eg * rekn;
    q += heat_below_ec(c.ECDDO - dec, eg, c.RCNDO(i), c.RCPDO(i));
    q += heat_above_ev(c.EAVAK - dev, eg, c.RCNAK(i), c.RCPAK(i));
    if (bool(c.TKRZA))
        q += heat_below_ec(c.ECARZ - dec, eg, c.RCNRZA(i), c.RCPRZA(i));
    else
        q += heat_above_ev(c.EGCARZ - dev, eg, c.RCNRZA(i), c.RCPRZA(i));
    if (bool(c.TKRZD))
        q += heat_above_ev(c.EDVRZ - dev, eg, c.RCNRZD(i), c.RCPRZD(i));
    else
        q += heat_below_ec(c.EGDVRZ - dec, eg, c.RCNRZD(i), c.RCPRZD(i));
    if (c.PTKON > c.ZERO) {
        q += heat_below_ec(c.ECAPT - dec, eg, c.RCNPTA(i), c.RCPPTA(i));
        q += heat_above_ev(c.EDVPT - dev, eg, c.RCNPTD(i), c.RCPPTD(i));
    }
    if (c.HE1 > c.ZERO || c.HE2 > c.ZERO) {
        q += heat_below_ec(c.ECAAZ - dec, eg, c.RCNAZ(i), c.RCPAZ(i));
        q += heat_below_ec(c.ECAVZ - dec, eg, c.RCNVZ(i), c.RCPVZ(i));
        q += heat_above_ev(c.EDVKZ - dev, eg, c.RCNKZ(i), c.RCPKZ(i));
    }
    return q;
}

// The totals when only the first family (the lifetime model's one
// Shockley-Read-Hall rate) is not zero. The zero families add nothing but
// their +0 (with a positive band gap every zero family's heat is +0), which
// still turns a total of -0 into +0 as the sum over all families does.
KAVRO_NODE_LOOP void lifetime_model_totals(CBRecord& c, int nmax) {
    const double mega = c.MEGA;
    for (int i = 1; i <= nmax; ++i) {
        const double eg = c.EG(i);
        const double rekn = c.REKN(i);
        const double dec = (1.0 + c.BGNCTK * (c.TNODE(i) - c.TREF)) * c.BGNC(i);
        const double q = eg * rekn + heat_below_ec(c.ECDDO - dec, eg, c.RCNDO(i), c.RCPDO(i));
        c.AEJ(i) = c.Q24 * (q + 0.0);
        c.REKN(i) = mega * ((rekn + c.RCNDO(i)) + 0.0);
        c.REKP(i) = mega * ((c.REKP(i) + c.RCPDO(i)) + 0.0);
    }
}

}  // namespace

void step_recombination_totals() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double mega = c.MEGA;
    const double bdf0 = c.BDF0;
    if (std::exchange(LIFETIME_RATES_ONLY, false)) {
        lifetime_model_totals(c, nmax);
    } else {
        for (int i = 1; i <= nmax; ++i) {
            c.AEJ(i) = c.Q24 * recombination_heat(c, i, c.REKN(i));
            c.REKN(i) = mega * (c.REKN(i) + c.RCNDO(i) + c.RCNAK(i) + c.RCNRZA(i) + c.RCNRZD(i) + c.RCNPTA(i) +
                                c.RCNPTD(i) + c.RCNAZ(i) + c.RCNVZ(i) + c.RCNKZ(i));
            c.REKP(i) = mega * (c.REKP(i) + c.RCPDO(i) + c.RCPAK(i) + c.RCPRZA(i) + c.RCPRZD(i) + c.RCPPTA(i) +
                                c.RCPPTD(i) + c.RCPAZ(i) + c.RCPVZ(i) + c.RCPKZ(i));
        }
    }
    for (int i = 1; i <= nmax; ++i) {
        c.DFNDN(i, 2) = -mega * c.DRNDN(i) - bdf0;
        c.DFNDP(i, 2) = -mega * c.DRNDP(i);
        c.DFPDN(i, 2) = -mega * c.DRPDN(i);
        c.DFPDP(i, 2) = -mega * c.DRPDP(i) - bdf0;
    }

    SURREC();

    // The contact current of one carrier fixes the other through JDI, so the
    // same derivative enters both rows with the same sign.
    const double fl = c.CDIV(1), fr = c.CDIV(nmax);
    c.DFNDN(1, 2) -= c.DSNLN * fl;
    c.DFNDP(1, 2) -= c.DSNLP * fl;
    c.DFNDN(nmax, 2) -= c.DSPRN * fr;
    c.DFNDP(nmax, 2) -= c.DSPRP * fr;
    c.DFPDN(1, 2) -= c.DSNLN * fl;
    c.DFPDP(1, 2) -= c.DSNLP * fl;
    c.DFPDN(nmax, 2) -= c.DSPRN * fr;
    c.DFPDP(nmax, 2) -= c.DSPRP * fr;
}

}  // namespace sim
