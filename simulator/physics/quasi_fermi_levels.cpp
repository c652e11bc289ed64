// The quasi-Fermi distances EFN and EFP of the nodes are read only by the
// result writers and the restart image, not by the Newton pass: each update
// keeps the densities, temperatures and band-edge densities they come from,
// and they are computed from those when they are read.
#include "simulator/physics/quasi_fermi_levels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "simulator/physics/vector_math.h"

namespace sim {

namespace {

struct QuasiFermiInputs {
    bool pending = false;
    int nmax = 0;
    double kq = 0.0;
    double n[NODES], p[NODES], tnode[NODES], nc[NODES], nv[NODES];
};
QuasiFermiInputs quasi_fermi;

}  // namespace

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

}  // namespace sim
