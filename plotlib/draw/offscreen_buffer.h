// The off-screen buffer that fills and transparent parts of a plot are
// drawn into before they are blended onto the page.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Mode 1 begins a level of the off-screen buffer, mode 2 ends one; only the
// outermost begin and end reach the driver.
void qqoffbuf(LibraryState& state, int mode);

}  // namespace plotlib
