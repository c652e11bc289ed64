#pragma once
namespace sim {
// Low-field mobility of node K (half of it into MUN(K), MUP(K)) with derivatives.
void MOBIL1(const int& K);
// MOBIL1 of nodes 1..nmax; the factors that depend on the temperature alone
// are kept between calls and made anew only for nodes whose temperature moved.
void MOBIL1_ALL(int nmax);
// High-field mobility of all intervals 2..NMAX, and of interval K.
void HIFLD0();
void HIFLD1(const int& K);
}  // namespace sim
