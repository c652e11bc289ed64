// The input deck reader.
#pragma once

namespace sim {

// Stores the defaults, reads "Kavro-input.dat" into CB and checks every
// parameter; ends the run through PRGEND on a faulty deck.
void READIN();

}  // namespace sim
