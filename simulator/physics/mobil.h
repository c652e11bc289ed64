#pragma once
namespace sim {
// Low-field mobility of node K (half of it into MUN(K), MUP(K)) with derivatives.
void MOBIL1(const int& K);
// High-field mobility of all intervals 2..NMAX, and of interval K.
void HIFLD0();
void HIFLD1(const int& K);
}  // namespace sim
