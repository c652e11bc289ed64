#pragma once
namespace sim {
// Impact ionisation: generation (AVALN0), its density derivatives (AVALN1),
// its field derivative (AVALN2), and the generation of interval K (AVALN3).
void AVALN0();
void AVALN1();
void AVALN2();
void AVALN3(const int& K);
}  // namespace sim
