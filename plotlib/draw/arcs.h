// Elliptical arcs and pie sectors as polygons of the pipeline.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Arc (or, with closeSector or a fill pattern, sector) of the ellipse with
// semi-axes a and b around the page point (cx, cy), from `start` to `end`
// degrees counter-clockwise, the whole turned by `rotation` degrees. The
// outline is solid unless keepStyle is set. a or b below 1: warning 2.
void qqarcpts(LibraryState& state, int cx, int cy, int a, int b, double start, double end,
              double rotation, int keepStyle, int closeSector);

}  // namespace plotlib
