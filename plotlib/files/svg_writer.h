// SVG writer (device 801). Until the writer lands these entry points do
// nothing; grvini refuses the device (warning 40).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// PathOp 1 header (x, y the page width and height), 2 draw to, 3 move to,
// 6 line width x, 9 flush keeping the last point, 999 end and free.
void qqsvgop(LibraryState& state, double x, double y, int op);
// Stroke colour for the next group.
void qqsvgclr(LibraryState& state, int red, int green, int blue);

}  // namespace plotlib
