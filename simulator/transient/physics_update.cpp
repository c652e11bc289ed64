// First stage of every Newton pass: brings the model coefficients up to date
// with the present iterate (lattice temperature, band structure, centre
// coefficients, occupancies and rates, Auger, mobilities) and derives the
// interval quantities of the discretised equations: interval temperatures and
// mobilities and the thermal voltage per interval width; the quasi-Fermi
// distances of the nodes when they are read.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "simulator/cb.h"
#include "simulator/physics/auger.h"
#include "simulator/physics/bandt.h"
#include "simulator/physics/centre_occupancy.h"
#include "simulator/physics/centre_rates.h"
#include "simulator/physics/mobil.h"
#include "simulator/physics/node_loops.h"
#include "simulator/physics/trpcof.h"
#include "simulator/physics/vector_math.h"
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

// The quasi-Fermi distances EFN and EFP of the nodes are read only by the
// result writers and the restart image, not by the pass: each update keeps
// the densities, temperatures and band-edge densities they come from, and
// they are computed from those when they are read.
struct QuasiFermiInputs {
    bool pending = false;
    int nmax = 0;
    double kq = 0.0;
    double n[NODES], p[NODES], tnode[NODES], nc[NODES], nv[NODES];
};
QuasiFermiInputs quasi_fermi;

void keep_quasi_fermi_inputs(const CBRecord& c, int nmax) {
    QuasiFermiInputs& q = quasi_fermi;
    const std::size_t bytes = static_cast<std::size_t>(std::max(nmax, 0)) * sizeof(double);
    std::memcpy(q.n, c.N.data(), bytes);
    std::memcpy(q.p, c.P.data(), bytes);
    std::memcpy(q.tnode, c.TNODE.data(), bytes);
    std::memcpy(q.nc, c.NC.data(), bytes);
    std::memcpy(q.nv, c.NV.data(), bytes);
    q.kq = c.KB / c.Q;
    q.nmax = nmax;
    q.pending = true;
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

void step_quasi_fermi_levels() {
    QuasiFermiInputs& q = quasi_fermi;
    if (!q.pending) return;
    q.pending = false;
    CBRecord& c = CB;
    const int nmax = q.nmax;
    // Their logarithms are taken together.
    static double ln_n[NODES], ln_p[NODES];
    for (int i = 0; i < nmax; ++i) {
        ln_n[i] = q.nc[i] / q.n[i];
        ln_p[i] = q.nv[i] / q.p[i];
    }
    vmath::log_array(ln_n, ln_n, nmax);
    vmath::log_array(ln_p, ln_p, nmax);
    for (int i = 0; i < nmax; ++i) {
        const double vt = q.kq * q.tnode[i];
        c.EFN(i + 1) = vt * ln_n[i];
        c.EFP(i + 1) = vt * ln_p[i];
    }
}

void quasi_fermi_levels_written() { quasi_fermi.pending = false; }

void step_physics_update() {
    update_models();
    derive_mesh_quantities();
}

}  // namespace sim
