#include "simulator/physics/derived_arrays.h"

#include <algorithm>
#include <cmath>

#include "simulator/ground/cb.h"
#include "simulator/physics/bandt.h"
#include "simulator/physics/nullw.h"
#include "simulator/physics/profil.h"
#include "simulator/physics/quasi_fermi_levels.h"
#include "simulator/physics/trpcof.h"

namespace sim {

namespace {

// Total impurity concentration, its smallest value, the largest single
// concentration, and the ambient temperature everywhere.
void totals_and_temperatures(CBRecord& c, NewRunWork& w) {
    const int nmax = c.NMAX;
    w.NTMIN = c.BIG;
    w.CMAX = c.EM30;
    c.TEMPZ(nmax + 1) = c.TEMP0;
    for (int i = 1; i <= nmax; ++i) {
        c.NTOT(i) = c.NA(i) + c.ND(i) + c.NRZ(i) + c.NIRR(i) + c.PTKON;
        w.NTMIN = std::min(w.NTMIN, c.NTOT(i));
        w.CMAX = std::max({w.CMAX, c.NA(i), c.ND(i), c.NRZ(i), c.NIRR(i), c.PTKON});
        c.TNODE(i) = c.TEMP0;
        c.TEMPLI(i) = c.TEMP0;
        c.TEMPRE(i) = c.TEMP0;
        c.TEMPZ(i) = c.TEMP0;
    }
}

// Band-gap narrowing at 300 K of the band edges whose switch is on.
void band_gap_narrowing(CBRecord& c) {
    const bool at_c = bool(c.BGNNC), at_v = bool(c.BGNNV);
    if (!at_c && !at_v) return;
    const int nmax = c.NMAX;
    if (c.BGNTYP == 0) {
        const double k = 2.46e-6 * std::pow(c.CSCALE, 0.234);
        for (int i = 1; i <= nmax; ++i) {
            if (at_c) c.BGNC(i) = k * std::pow(c.ND(i), 0.234);
            if (at_v) c.BGNV(i) = k * std::pow(c.NA(i), 0.234);
        }
        return;
    }
    const double reference = 1.0e17 / c.CSCALE;
    for (int i = 1; i <= nmax; ++i) {
        const double total = c.NA(i) + c.ND(i);
        // Without doping the logarithm runs to minus infinity, where the
        // narrowing tends to zero.
        double dg = 0.0;
        if (total > 0.0) {
            const double x = std::log(total / reference);
            dg = 0.5 * 0.009 * (x + std::sqrt(x * x + 0.5));
        }
        if (at_c) c.BGNC(i) = dg;
        if (at_v) c.BGNV(i) = dg;
    }
}

// Permittivity of the inner intervals, doping-dependent when LOGEPS is on;
// the two contact intervals take the value of their neighbour.
void permittivity(CBRecord& c) {
    const int nmax = c.NMAX;
    if (c.LOGEPS) {
        const double er = c.EPSR;
        for (int i = 2; i <= nmax; ++i) {
            const double m = 0.5 * c.CSCALE * (c.NTOT(i) + c.NTOT(i - 1));
            const double d1 = std::max(1.0 - 4.698e-7 * std::cbrt(m), c.EM30);
            const double mp = 1.907e-20 * m / d1;
            const double d2 = std::max(9.0 * er - mp * (er + 2.0), c.EM30);
            const double e = std::min(er + mp * (4.0 * er - 1.0) * (er + 2.0) / d2, 1000.0);
            c.EPSZ(i) = c.EPS0 * e;
        }
    } else {
        for (int i = 2; i <= nmax; ++i) c.EPSZ(i) = c.EPS0 * c.EPSR;
    }
    c.EPSZ(1) = c.EPSZ(2);
    c.EPSZ(nmax + 1) = c.EPSZ(nmax);
}

// First node of first..last (step +1 or -1) that meets the condition, else
// the last node scanned.
template <class Pred>
int first_node(int first, int last, int step, Pred meets) {
    int i = first;
    for (;; i += step) {
        if (meets(i) || i == last) return i;
    }
}

// Result nodes of the diffusion regions and the middle, the gate and the
// anode-short boundary.
void node_indices(CBRecord& c) {
    const int nmax = c.NMAX;
    const double thickness = c.X(nmax + 1);
    const double xp = std::fabs(c.NAMAX2) > c.TINY ? std::max(c.DP1, c.DP2) : c.DP1;
    const double xn = std::fabs(c.NDMAX2) > c.TINY ? std::max(c.DN1, c.DN2) : c.DN1;
    c.LRES1 = first_node(2, nmax, 1, [&](int i) { return c.X(i) > xp; });
    c.LRES3 = first_node(nmax - 1, 1, -1, [&](int i) { return thickness - c.X(i) > xn; });
    if (c.LRES1 + 1 <= c.LRES3 - 1) {
        c.LRES2 = first_node(c.LRES1 + 1, c.LRES3 - 1, 1, [&](int i) { return c.X(i) > 0.5 * thickness; });
    } else {
        // No node between the diffusion regions: the middle node of the mesh
        // stands for the middle of the device, so that no later reader of
        // LRES2 (the SRH reference density, the result tables) finds an
        // index outside the mesh.
        c.LRES2 = (nmax + 1) / 2;
    }
    c.IGATE = first_node(nmax - 1, 1, -1, [&](int i) { return thickness - c.X(i) > c.DXGATE; });
    c.IANOD = first_node(2, nmax, 1, [&](int i) { return c.X(i) > c.DXANOD; });
}

// Intrinsic density, node cells, thermal voltage over the steps and the
// start density of the equilibrium.
void cells_and_start_density(CBRecord& c) {
    const int nmax = c.NMAX;
    const double c1 = c.TSCALE / (c.Q * c.CSCALE);
    c.XZ(1) = c.ZERO;
    for (int i = 1; i <= nmax; ++i) {
        NI(i) = std::sqrt(c.NI2(i));
        // The first and the last node own the whole outer interval.
        if (i == 1)
            c.DXZ(1) = c.DX(1) + 0.5 * c.DX(2);
        else if (i == nmax)
            c.DXZ(nmax) = 0.5 * c.DX(nmax) + c.DX(nmax + 1);
        else
            c.DXZ(i) = 0.5 * (c.DX(i) + c.DX(i + 1));
        if (i >= 2) c.UTDX(i) = -c.TEMPZ(i) / (c.QDK * c.DX(i));
        c.N(i) = c.NI2(i) / (NI(i) + std::fabs(c.NA(i) - c.ND(i)));
        c.XZ(i + 1) = c.XZ(i) + c.DXZ(i);
        c.CDIV(i) = c1 / c.DXZ(i);
    }
}

// Everything that depends on the equilibrium: the SRH reference densities,
// the doping-dependent life times, the quasi-Fermi distances, the contact
// energies and the mesh check numbers.
void equilibrium_quantities(CBRecord& c, NewRunWork& w) {
    const int nmax = c.NMAX;
    c.N1SRH = NI(c.LRES2);
    c.P1SRH = c.N1SRH;

    for (int i = 1; i <= nmax; ++i) {
        const double f = c.CSCALE / (1.0 + std::pow(c.NTOT(i) / c.NREF, c.GAMAS));
        c.TAUNM(i) = f * c.TAUNM(i);
        c.TAUPM(i) = f * c.TAUPM(i);
    }
    quasi_fermi_levels_written();
    for (int i = 1; i <= nmax; ++i) {
        c.EFN(i) = (c.TNODE(i) / c.QDK) * std::log(c.N(i) / c.NC(i));
        c.EFP(i) = c.EG(i) - c.EFN(i);
    }
    c.EKONL = c.ND(1) > c.NA(1) ? -c.EFN(1) : -c.EFP(1);
    c.EKONR = c.ND(nmax) > c.NA(nmax) ? -c.EFN(nmax) : -c.EFP(nmax);

    w.KREL(1) = 0;
    c.KRMAX = 0;
    for (int l = 2; l <= nmax; ++l) {
        const double rel = 200.0 * (c.N(l) - c.N(l - 1)) / (c.N(l) + c.N(l - 1)) + 0.5;
        w.KREL(l) = static_cast<std::int32_t>(std::trunc(rel));
        c.KRMAX = std::max(c.KRMAX, w.KREL(l));
    }
}

}  // namespace

void derived_arrays_from_profiles() {
    CBRecord& c = CB;
    totals_and_temperatures(c, NEWRUN);
    band_gap_narrowing(c);
    permittivity(c);
    node_indices(c);
    BANDT(c.NMAX);
    TRPCOF();
    cells_and_start_density(c);
    NULLW();
    equilibrium_quantities(c, NEWRUN);
}

void derived_device_arrays() {
    PROFIL();
    derived_arrays_from_profiles();
}

}  // namespace sim
