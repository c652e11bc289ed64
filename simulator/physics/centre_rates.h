#pragma once
namespace sim {
// Electron (TRPRT1) and hole (TRPRT2) recombination rates of all centre
// families at node I of CB, with their derivative sums.
void TRPRT1();
void TRPRT2();
}  // namespace sim
