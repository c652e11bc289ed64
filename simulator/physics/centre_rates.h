#pragma once
namespace sim {
// Electron (TRPRT1) and hole (TRPRT2) recombination rates of all centre
// families at node I of CB, with their derivative sums.
void TRPRT1();
void TRPRT2();
// TRPRT1 and TRPRT2 of nodes 1..nmax (I ends at nmax + 1).
void TRPRT_ALL(int nmax);
// Set by TRPRT_ALL when the rates it leaves are those of the lifetime model,
// every family's but the first zero; the recombination totals of the same
// pass take it (and clear it) to skip the zero families.
inline bool LIFETIME_RATES_ONLY = false;
}  // namespace sim
