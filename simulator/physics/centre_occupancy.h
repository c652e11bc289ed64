#pragma once
namespace sim {
// Steady-state occupancy of node K with derivatives (stationary start).
void TRPJAC(const int& K);
// Implicit time step of the occupancy at every node.
void TRPUPD();
}  // namespace sim
