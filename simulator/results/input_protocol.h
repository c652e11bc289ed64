// The input-data protocol of a new run, written after the derived device
// arrays: the report of the deck and of the auxiliary calculations.
#pragma once

namespace sim {

// Part 1: mesh and mesh check, dopant and centre levels, diffusion regions,
// metals, mobility, Auger, surface recombination, avalanche, circuit and
// control data, model switches, resistance and inductance tables. Leaves
// HSL1 and HSL2 in internal units.
void input_protocol_part1();

// Part 2: gate-current, donor, acceptor, centre and life-time tables, the
// irradiation and platinum parameters, the concentrations over the mesh.
void input_protocol_part2();

// Part 3: carrier life times, emission constants, the smallest allowable time
// step DTMIN (computed here), the band quantities over the mesh and the
// closing line.
void input_protocol_part3();

// DTMIN's last step: a positive time step becomes the nearest power of ten
// (the exponent rounded half away from zero: 3.1E-6 -> 1E-6, 3.2E-6 -> 1E-5);
// zero stays zero.
double nearest_power_of_ten(double dt);

}  // namespace sim
