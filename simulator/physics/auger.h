#pragma once
namespace sim {
// Auger recombination of all nodes (AUGER0) and of node I of CB (AUGER1).
void AUGER0();
void AUGER1();
}  // namespace sim
