// The screen driver's option interface. Until the screen driver lands the
// options change nothing.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// set 1: sets option `code` to `value`; set 0: queries it (-1 for every
// option that has no value to give).
int qqwopt(LibraryState& state, int code, int value, int set);

}  // namespace plotlib
