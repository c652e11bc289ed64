// Parameter defaults of every plot.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Sets every setting that a routine may change during a plot back to its
// default; called by grvini after the device is open.
void qqdefs(LibraryState& state);

}  // namespace plotlib
