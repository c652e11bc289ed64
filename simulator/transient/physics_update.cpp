// First stage of every Newton pass: brings the model coefficients up to date
// with the present iterate (lattice temperature, band structure, centre
// coefficients, occupancies and rates, Auger, mobilities) and derives the
// interval quantities of the discretised equations: interval temperatures and
// mobilities and the thermal voltage per interval width; it keeps what the
// quasi-Fermi distances of the nodes are computed from when they are read.
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/physics/auger.h"
#include "simulator/physics/bandt.h"
#include "simulator/physics/centre_occupancy.h"
#include "simulator/physics/centre_rates.h"
#include "simulator/physics/mobil.h"
#include "simulator/physics/node_loops.h"
#include "simulator/physics/quasi_fermi_levels.h"
#include "simulator/physics/trpcof.h"
#include "simulator/transient/update_stages.h"

namespace sim {

namespace {

void update_models() {
    CBRecord& c = CB;
    const bool ltemp = bool(c.LTEMP);
    // In every step but the first the first pass keeps the predicted
    // temperatures; the heat equation joins from the second pass on.
    if (ltemp && (c.ITNUM > 1 || std::fabs(c.TOLD1) <= c.TINY)) TDYN();
    if (ltemp) {
        BANDT(c.NMAX);
        TRPCOF();
    }
    TRPUPD();
    TRPRT_ALL(c.NMAX);
    AUGER0();
    MOBIL1_ALL(c.NMAX);
}

KAVRO_NODE_LOOP void derive_mesh_quantities() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    // Inner interval temperatures stay at their set-up value while the
    // lattice temperature is not solved.
    if (bool(c.LTEMP))
        for (int i = 2; i <= nmax; ++i) c.TEMPZ(i) = 0.5 * (c.TNODE(i) + c.TNODE(i - 1));
    c.TEMPZ(1) = c.TNODE(1);
    c.TEMPZ(nmax + 1) = c.TNODE(nmax);

    keep_quasi_fermi_inputs(c, nmax);
    // MUN/MUP hold half the node mobilities on entry; element i becomes the
    // interval value, so the node value of i-1 is carried along.
    double mun_prev = c.MUN(1), mup_prev = c.MUP(1);
    for (int i = 2; i <= nmax; ++i) {
        const double mun_node = c.MUN(i), mup_node = c.MUP(i);
        c.MUN(i) = mun_prev + mun_node;
        c.MUP(i) = mup_prev + mup_node;
        mun_prev = mun_node;
        mup_prev = mup_node;
        c.UTDX(i) = c.KB * c.TEMPZ(i) / (c.Q * c.DX(i));
    }
    c.MUN(1) = c.ZERO;
    c.MUP(1) = c.ZERO;
}

}  // namespace

void step_physics_update() {
    update_models();
    derive_mesh_quantities();
}

}  // namespace sim
