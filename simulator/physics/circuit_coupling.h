// How the device meets its circuit, shared by the stationary start and the
// time step: voltages along the mesh and the total current density.
#pragma once

namespace sim {

// offset + the sum of EFELD(I)*DX(I) over I = first..last, summed from the
// offset on (the offset is the path's voltage at zero bias, negated).
double path_voltage(double offset, int first, int last);

// The diode current IDI as the total current density JDI of every interval,
// less the current IAN = UAN/RAN that leaves through the anode short
// (intervals up to IANOD), plus the gate current IG - UG/RG fed in beyond IGATE.
void distribute_contact_currents();

}  // namespace sim
