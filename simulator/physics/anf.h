#pragma once
namespace sim {
// The stationary state of device and circuit at the inductor current.
void ANF();
}  // namespace sim
