// Depth-sorted polygon output of the 3-D routines. Until it lands nothing is
// ever collected.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Flag 0 starts the collection, flag 1 draws what was collected.
void qqdepout(LibraryState& state, int flag, int value, int& status);

}  // namespace plotlib
