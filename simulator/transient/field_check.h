// The field row of the Newton matrix is divided by in the closing stage.
#pragma once

namespace sim {

// Ends the run (end code 4) at the lowest interval 2..NMAX whose DFEDE is zero
// (magnitude not above TINY), after " DFEDE(i) in subroutine UPDATE is zero"
// on the error unit.
void check_field_coefficients();

}  // namespace sim
