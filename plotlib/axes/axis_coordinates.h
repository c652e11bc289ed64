// User coordinates to page coordinates for every axis kind (cartesian and
// logarithmic, polar, Smith chart, map projections, the program's own
// projection).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// User (x, y) of the current axis system to page coordinates (px, py), y
// growing downwards. Cartesian results are limited to -1.0e6 .. 1.0e6.
void qqtrf2d(LibraryState& state, double x, double y, double& px, double& py);
// qqtrf2d, then py = pageHeightDev - py when yFlipOn is set and yFlipOff not.
void qqxyplt(LibraryState& state, double x, double y, double& px, double& py);

}  // namespace plotlib
