// The transparency buffer of the screen window and of the raster page: while
// it is the drawing target, the pixel writers draw into it (red, green, blue,
// alpha; alpha 0 means nothing drawn there), and at its end it is blended
// into the picture. Also the switch of alpha blending for shaded spans.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// op 1 begins the buffer (error 1 when memory is missing), op 2 ends it and
// blends it into the picture (error: the blend's result), op 3 switches
// blending on, op 4 off.
void qqwalpha(LibraryState& state, int op, int& error);

// Blends the buffer's drawn pixels into the picture within their bounding
// box; 0 done (also when nothing was drawn), 1 memory missing.
int qqwcaptr(LibraryState& state);

}  // namespace plotlib
