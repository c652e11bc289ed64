// Band gap, effective densities of states and intrinsic density over the
// node temperatures.
#pragma once

namespace sim {

// Evaluates EG, NC, NV and NI2 at the nodes 1..NN from the node temperatures.
void BANDT(const int& NN);

}  // namespace sim
