// Hidden-line horizons for surfaces drawn front to back: every device column
// keeps the smallest and the largest row drawn so far in it, and a new line
// shows only where it lies above or below all of that. While hiddenLineMode
// is 1 the polyline pipeline hands every clipped segment here; the visible
// pieces go on through qqshdlin (region_clipping.h).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// op 0: make the horizons (warning 53 without memory) and empty every
// column; op 3: move to (x, y); op 2: draw to (x, y), passing on the visible
// pieces; op 999: free the horizons. Coordinates are rounded as x + 0.5 and
// y + 0.5 cut toward zero. Columns outside 0..pageWidthDev are never drawn
// nor recorded, rows are held to 16 bits.
void qqhorizn(LibraryState& state, double x, double y, int op);

}  // namespace plotlib
