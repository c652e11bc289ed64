// The z-buffer and the off-screen transparency buffer of the 3-D routines.
// The z-buffer is never begun until the 3-D family lands.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Mode 0 begins the z-buffer, mode 1 ends it; status 0 done, 1 none active.
void qqzbuf(LibraryState& state, int mode, int& status);
// Mode 1 begins a level of the off-screen buffer, mode 2 ends one.
void qqoffbuf(LibraryState& state, int mode);

}  // namespace plotlib
