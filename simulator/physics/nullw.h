#pragma once
namespace sim {
// The zero-bias equilibrium by Newton iteration.
void NULLW();
}  // namespace sim
