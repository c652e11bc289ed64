/*
 * Builds path voltages from the field, and builds the total current density JDI in CB from the
 * diode, anode-short and gate currents.
 */
#include "simulator/physics/circuit_coupling.h"

#include "simulator/ground/cb.h"

namespace sim {

double path_voltage(double offset, int first, int last) {
    const CBRecord& c = CB;
    double u = offset;
    for (int i = first; i <= last; ++i) u += c.EFELD(i) * c.DX(i);
    return u;
}

void distribute_contact_currents() {
    CBRecord& c = CB;
    const int nmax = c.NMAX;
    const double jdi = c.IDI / c.AQUER;
    for (int i = 1; i <= nmax + 1; ++i) c.JDI(i) = jdi;

    c.IAN = c.UAN / c.RAN;
    const double jan = c.IAN / c.AQUER;
    // Runs after the fill, so intervals 1..IANOD carry IDI less the short: a jdi of 10 and a jan
    // of 2 leave 8.
    for (int i = 1; i <= c.IANOD; ++i) c.JDI(i) -= jan;

    const double jgate = (c.IG - c.UG / c.RG) / c.AQUER;
    for (int i = c.IGATE + 1; i <= nmax + 1; ++i) c.JDI(i) += jgate;
}

}  // namespace sim
