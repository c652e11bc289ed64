#pragma once
namespace sim {
// After the deck: a restart run continues the transient from the restart
// image; a new run sets up the device, its stationary state and the transient.
void run_decision();

// The deck's parameters of a new run turned into internal units, and the
// words derived from them (TEMP0 in K, scaled times and concentrations, the
// model constants, NMAXM1 and NMAXP1 ...); uses the 300 K band gap of the
// start-up.
void derive_new_run_words();
}  // namespace sim
