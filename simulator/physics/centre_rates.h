#pragma once
namespace sim {
// Electron (TRPRT1) and hole (TRPRT2) recombination rates of all centre
// families at node I of CB, with their derivative sums.
void TRPRT1();
void TRPRT2();
// TRPRT1 and TRPRT2 of nodes 1..nmax (I ends at nmax + 1).
void TRPRT_ALL(int nmax);
// Says that something other than TRPRT_ALL's lifetime-model path may have
// written the family rates RCNAK..RCNKZ, RCPAK, RCPRZA, RCPRZD, RCPPTA: that
// path then clears them again instead of trusting they still hold its +0.
// Every such writer calls it.
void rate_arrays_changed();
// Set by TRPRT_ALL when the rates it leaves are those of the lifetime model,
// every family's but the first zero; the recombination totals of the same
// pass take it (and clear it) to skip the zero families. rate_arrays_changed()
// clears it as well.
inline bool LIFETIME_RATES_ONLY = false;
}  // namespace sim
