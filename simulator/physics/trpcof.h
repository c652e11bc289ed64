#pragma once
namespace sim {
// Emission densities and capture coefficients of all centre levels at every node.
void TRPCOF();
}  // namespace sim
