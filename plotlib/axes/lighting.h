// Lighting and materials of shaded 3-D surfaces: the unit normal of a
// triangle, the lighting model and the exchange of front and back settings.
// The settings live in LibraryState (lights, frontMaterial, backMaterial).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Unit normal of the triangle P1 P2 P3; orientation 0 gives
// (P2 - P1) x (P3 - P2), any other value the opposite normal. A normal not
// longer than 1e-35 is returned unchanged.
void qqnormal(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
              double& nx, double& ny, double& nz, int orientation);
// Red, green and blue (0..1) of the point (x, y, z) with the unit normal
// (nx, ny, nz), all in box coordinates, lit by the lights that are on and
// seen from the view point; the front material is used.
void qqlitmdl(LibraryState& state, double x, double y, double z, double nx, double ny, double nz, double& red,
              double& green, double& blue);
// Exchanges the front and back outline colours, the two colours of the
// hidden-line horizons when they are on, and, with lighting on, the front
// and back material.
void qqlitswp(LibraryState& state);

}  // namespace plotlib
