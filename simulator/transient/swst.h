#pragma once
namespace sim {
// The transient loop from the stationary state (or a restart image) to TFIN;
// ends the run through PRGEND.
[[noreturn]] void SWST();
}  // namespace sim
