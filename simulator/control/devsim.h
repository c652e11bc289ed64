// The simulator's main program.
#pragma once

namespace sim {

// Runs the simulator: start-up, deck, new run or restart run, transient.
// Ends through PRGEND or a stop; returns only after the transient loop.
void DEVSIM();

// Start-up: clock, banner, protocol, constants, band gaps, result files.
void devsim_startup();

}  // namespace sim
