// Closing a plot and the end-of-run protocol.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// The wait code that grvfin hands to the screen's page end: waitKey * 10 +
// waitMode, or for the DELA mode the delay in milliseconds * 10 + 4.
int qqwaitcod(const LibraryState& state);

// The end-of-run protocol as a box of text lines; kind 0 screen or VIRT,
// 1 a file device, plus 10 when the error file is open.
void qqprotbx(LibraryState& state, int protocolKind);
// The end-of-run protocol as a message box.
void qqprotmb(LibraryState& state, int protocolKind);

}  // namespace plotlib
