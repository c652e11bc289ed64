#pragma once
namespace sim {
// After the deck: a restart run continues the transient from the restart
// image; a new run sets up the device, its stationary state and the transient.
void run_decision();
}  // namespace sim
