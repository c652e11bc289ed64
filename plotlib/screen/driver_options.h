// The screen driver's option interface: line width, caps and joins, clip
// rectangle, transparent colour, cursor shapes, transparency and depth
// settings, external window mode and the defaults.
#pragma once

#include <cstdint>

#include "plotlib/core/state.h"

namespace plotlib {

// set 1: sets option `code` to `value`; set 0: queries it (code 0 the
// current window handle, code 2 the current back-buffer bitmap, -1 for
// every other code). Values are pointer-wide because option 1 takes a
// window handle and the queries give handles.
intptr_t qqwopt(LibraryState& state, int code, intptr_t value, int set);

}  // namespace plotlib
