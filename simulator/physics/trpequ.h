#pragma once
namespace sim {
// Equilibrium occupancy of all centre levels at every node.
void TRPEQU();
}  // namespace sim
