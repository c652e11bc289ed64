// Line styles, widths and the miter limit: the settings the polyline
// pipeline reads.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// The drawing settings every plot starts from: no line offset, no plane or
// user transformation, no horizons, the clipping window the whole page, join
// and cap style 2, miter limit 2.0, no dash colours, widths drawn by the
// devices that can. (The pattern, table and width come from myline, setvlt
// and linwid.)
void qqlindef(LibraryState& state);

}  // namespace plotlib
