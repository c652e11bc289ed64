#pragma once
namespace sim {
// Steady-state occupancy of node K with derivatives (stationary start).
void TRPJAC(const int& K);
// Implicit time step of the occupancy at every node.
void TRPUPD();
// Says that something other than TRPUPD may have written the charged centre
// densities or their derivatives (NRZN, NRZP, NPTP, NPTN, NAZN, NVZN, NKZP and
// their derivative arrays): TRPUPD then no longer trusts that they still hold
// the +0 it left there. Every such writer calls it.
void occupancy_arrays_changed();
}  // namespace sim
