// The keyword groups of the input deck. Each reads one deck line whose key it
// matched: the line stands in DECK with DCKPOS just after the first "=", and
// the group hands the line's values to the field parsers in its own order.
#pragma once

namespace sim::deck_keys {

// Time control, switches and the free output quantity.
void TI();
void LO();

// Mesh, contacts and circuit.
void DX();
void RT();
void ME();
void UI();
void TREXP();
void OS();
void RC();
void ST();

// Doping profiles, centre distributions and irradiation.
void N1();
void N2();
void N3();
void N4();
void P1();
void P2();
void P3();
void P4();
void NDX();
void NDW();
void NAX();
void NAW();
void NRZX();
void NRZW();
void HE();
void EHE();

// Deep levels, characteristic, band gap, SRH model and the time and
// life-time tables.
void AZ();
void V1Z();
void V2Z();
void KZ();
void PTD();
void PTA();
void DL();
void LZ();
void LW();
void RZE();
void RW();
void BG();
void SR();
void TNX();
void TNW();
void TPX();
void TPW();
void IGT();
void IGW();

// Surface recombination, boundary field, permittivity, dopant and centre
// levels, Auger, avalanche and mobility.
void SU();
void EF();
void EP();
void DON();
void AKZ();
void RZD();
void RZA();
void AU();
void AV();
void MUT();
void MUN();
void MUP();
void MUE();

}  // namespace sim::deck_keys
