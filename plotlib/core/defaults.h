// Parameter defaults of every plot.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Sets every setting that a routine may change during a plot back to its
// default; called by grvini after the device is open.
void qqdefs(LibraryState& state);

// Resets the attribute cycle of the curves (also at the end of an axis system).
void qqtrfrst(LibraryState& state);

}  // namespace plotlib
