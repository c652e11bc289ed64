// Axis planes of a 3-D axis system: grfini (gravex.h) fixes a plane by three
// box corners and drops the library to level 1, so that every 2-D drawing
// lands on that face of the axis box; grffin ends it. The mapping itself is
// applied by the pen and fill routines while planeActive is 1.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Carries a page point (page offsets included) into the current axis plane
// and through the 3-D projection, in place: the 2-D axis area from the axis
// origin to nx - 1 right and ny - 1 up lands on the quadrilateral P1, P2, P3.
void qqplane3(const LibraryState& state, double& x, double& y);

}  // namespace plotlib
