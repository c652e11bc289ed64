// The single-step dialogue of screen mode.
#pragma once

#include "platform/fortran_types.h"

namespace sim {

// Halts at an output point and asks on IUSCR whether to take the next step(s)
// ("+" or "*", several of them let as many calls pass), to go on (ENTER) or to
// stop ("S" or "s": PRGEND(2)). The time spent waiting for the answer is taken
// out of the elapsed time by moving TSTART forward. ENTER while PXZ is 1 sets
// WINFLG. Five wrong answers (a failed keyboard read counts as one) in one
// call end the run with PRGEND(2). TELAPS is not used.
void SUBPSE(const int& IUKEY, const int& IUSCR, double& TSTART, const double& TELAPS, const int& PXZ,
            platform::Logical& WINFLG);

// Forgets the steps still pending from earlier answers, as at program start.
void subpse_reset();

}  // namespace sim
