// Opening a plot: the steps of grvini and the page scale of every device.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// The page in page units and the default axis size and place (grvini step 6).
void qqpagpix(LibraryState& state);
// Screen page set-up: opens the window and computes the scale.
void qqpagini(LibraryState& state);
// Names, checks and opens the plot file of a file device; level 0 on failure.
void qqopnfil(LibraryState& state);
// Depth, scale and header of a file device; level 0 on failure.
void qqfilhdr(LibraryState& state);

// 0: user callbacks of the screen window receive their arguments by
// reference, 1: by value (levels 1..3).
void qqlang(int language);

// 1 when the output of this device code can be produced in this build; a
// device whose writer or driver is missing is refused by grvini (warning 40).
bool qqdevok(int deviceCode);

}  // namespace plotlib
