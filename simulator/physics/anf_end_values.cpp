// The converged pass becomes the state at time zero: diode voltage and power,
// quasi-Fermi levels, power-loss density, interval mobilities and the circuit
// values; then the state is checked for negative recombination and for hole
// currents against the total current.
#include <algorithm>
#include <cmath>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/physics/anf_internal.h"
#include "simulator/physics/quasi_fermi_levels.h"

namespace sim::anf {

namespace {

// A hole current density that flows against the total current density of its
// interval by more than 1e-12 of it, and by more than the accuracy to which
// the interval's currents were solved. Judged in the direction of the total
// current, so a start at a negative current is held to the same rule, and a
// start without current does not fail on the rounding noise of its currents.
bool hole_current_against_total(int i) {
    const double along = (CB.JDI(i) >= 0.0) ? CB.JP(i) : -CB.JP(i);
    return along < -std::max(1.0e-12 * std::fabs(CB.JDI(i)), SETTLE(i));
}

// A net generation larger than the accuracy of the converged continuity
// equation of the node (the scale of the convergence test).
bool net_generation(int i) {
    const double jmax = std::max(std::fabs(CB.JDI(i)), std::fabs(CB.JDI(i + 1)));
    return CB.REKN(i) < -1.0e-6 * (0.01 + jmax) * CB.CDIV(i);
}

}  // namespace

Next end_values(Call& c) {
    const int nmax = CB.NMAX;
    CB.T = 0.0;
    CB.UDIO = CB.UDIF;
    CB.PDIO = 0.0;

    quasi_fermi_levels_written();
    CB.EFN(1) = CB.UTNEG * std::log(CB.N(1) / CB.NC(1));
    CB.EFP(1) = CB.UTNEG * std::log(CB.P(1) / CB.NV(1));
    CB.AEJ(1) = CB.Q18 * CB.REKN(1) * CB.EG(1);
    CB.REKP(1) = CB.REKN(1);

    const double cn = 1.0 + CB.BGNCTK * (CB.TEMP0 - CB.TREF);
    const double cp = 1.0 + CB.BGNVTK * (CB.TEMP0 - CB.TREF);
    for (int i = 2; i <= nmax; ++i) {
        CB.MUN(i) = MUNND(i - 1) + MUNND(i);
        CB.MUP(i) = MUPND(i - 1) + MUPND(i);
        CB.EFN(i) = CB.UTNEG * std::log(CB.N(i) / CB.NC(i));
        CB.EFP(i) = CB.UTNEG * std::log(CB.P(i) / CB.NV(i));
        CB.UDIO += CB.EFELD(i) * CB.DX(i);

        // Joule heat of the interval, half to each of its two nodes.
        const double h = 0.5 * (CB.JDI(i) * CB.EFELD(i) * CB.DX(i) + (CB.BGNV(i) - CB.BGNV(i - 1)) * cp * CB.JP(i) -
                                (CB.BGNC(i) - CB.BGNC(i - 1)) * cn * CB.JN(i));
        CB.AEJ(i) = CB.Q18 * CB.REKN(i) * CB.EG(i) + h / CB.DXZ(i);
        CB.AEJ(i - 1) += h / CB.DXZ(i - 1);
        CB.REKP(i) = CB.REKN(i);

        if (net_generation(i)) ++c.NEGCNT;
        if (hole_current_against_total(i)) ++c.NEGCNT;
    }
    if (net_generation(1)) ++c.NEGCNT;

    // Contact heat.
    CB.AEJ(1) += (CB.EKONL * CB.JDI(1) + CB.JN(1) * CB.EG(1)) / CB.DXZ(1);
    CB.AEJ(nmax) += (CB.EKONR * CB.JDI(nmax + 1) + CB.JP(nmax + 1) * CB.EG(nmax)) / CB.DXZ(nmax);

    double pdio = 0.0;
    for (int i = 1; i <= nmax; ++i) pdio += CB.AEJ(i) * CB.DXZ(i);
    CB.PDIO = CB.AQUER * pdio;

    CB.MUN(1) = 0.0;
    CB.MUP(1) = 0.0;
    if (CB.SIMTYP == 0 || CB.SIMTYP == 2) CB.UC = CB.UDIO;
    circuit_from_field();

    if (c.NEGCNT == 0) return Next::Go;
    c.ZAHLMX = CB.ITNUM;
    platform::write_fmt(CB.IUERR, "(/, A, I4, A, I4, A)", {MSGT(175), c.NEGCNT, MSGT(176), nmax, MSGT(179)});
    return Next::GiveUp;
}

}  // namespace sim::anf
