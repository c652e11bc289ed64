// The current axis system as the drawing routines see it: the Smith-chart
// reflection coefficient, the cartesian defaults, the clipping window of the
// plotting area, the map projections and the 3-D axis plane. The axis, map
// and 3-D routines that fill LibraryState::axis belong to the axis family;
// until they exist every plot keeps the cartesian defaults, no projection
// code is ever selected and no plane is ever defined.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Reflection coefficient (u, v) of the normalised impedance x + iy (its
// reciprocal first in admittance mode).
void qqgetrco(const LibraryState& state, double x, double y, double& u, double& v);
// Cartesian axis system with unit scales and its origin at the lower-left
// page corner; no map, no 3-D view, no plane.
void qqaxsdef(LibraryState& state);
// op 0: flush, save the clipping window and narrow it to the plotting area
// (or switch the clipping circle on for polar axes and circular maps);
// op 1: restore the saved window, circle off.
void qqclpwin(LibraryState& state, int op);
// Map projections (in place, degrees in, projection units out): cylindrical
// (codes 0..9), world (10..19), conical (20..29: angle and radius out) and
// azimuthal (30..34: angle and angular distance out), and the radius of an
// azimuthal distance. Hooks of the map family: they hand the coordinates on
// unchanged until it lands.
void qqprjcyl(LibraryState& state, double& lon, double& lat);
void qqprjwld(LibraryState& state, double& lon, double& lat);
void qqprjcon(LibraryState& state, double& lon, double& lat);
void qqprjazi(LibraryState& state, double& lon, double& lat);
double qqazirad(LibraryState& state, double distance);
// The axis plane of a 3-D axis system from three corners (level 3, else
// warning 35); drawing then goes into the plane at level 1. grffin ends it.
void grfini(LibraryState& state, double x1, double y1, double z1, double x2, double y2, double z2,
            double x3, double y3, double z3);
void grffin(LibraryState& state);

}  // namespace plotlib
