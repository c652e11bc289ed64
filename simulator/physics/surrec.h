#pragma once
namespace sim {
// Surface recombination at both contacts.
void SURREC();
}  // namespace sim
