#pragma once
namespace sim {
// Impact ionisation: generation (AVALN0), its density derivatives (AVALN1),
// its field derivative (AVALN2), and the generation of interval K (AVALN3).
// AVALN0 stores the generation of interval I (I = 2 .. NMAX) at GENAVZ(I - 1).
void AVALN0();
void AVALN1();
void AVALN2();
void AVALN3(const int& K);
}  // namespace sim
