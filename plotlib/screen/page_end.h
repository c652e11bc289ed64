// The screen driver's page end and message pump. Until the screen driver
// lands there is no window to wait for or to serve.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// End of the page; value = waitKey * 10 + waitMode, or delay * 10 + 4 for
// the DELA mode (delay in milliseconds).
void qqwendpg(LibraryState& state, int value);

// Lets the windows process their pending messages.
void qqwpump(LibraryState& state);

}  // namespace plotlib
