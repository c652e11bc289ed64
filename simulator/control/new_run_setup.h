#pragma once
namespace sim {
// The set-up sequence and stationary start of a new run, after the input
// checks: derived arrays, input-data protocol, stationary start, transient.
void new_run_setup();

// The result nodes LRES1, LRES2, LRES3 of a stationary state with current:
// the electron maximum up to LRES1, the hole maximum from LRES2 on, and the
// carrier minimum between the two new nodes.
void refine_result_nodes();
}  // namespace sim
