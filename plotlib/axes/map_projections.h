// Map projections: the projection code chosen by projct, the formulas of the
// four families (cylindrical, world, conical, azimuthal), the range check a
// map axis system must pass and the scaling that fits a map into the axis
// area. Degrees go in, radians (or unit-sphere lengths) come out.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Cylindrical codes 0..9: x = longitude minus the map's centre longitude,
// y = latitude (degrees) in; projected x (radians) and y out.
void qqprjcyl(LibraryState& state, double& x, double& y);
// World codes 10..19, same contract as qqprjcyl.
void qqprjwld(LibraryState& state, double& x, double& y);
// Conical codes 20..29: x = centred longitude in -180..180, y = latitude in;
// x = angle round the cone's apex, y = radius from the apex out. Derives and
// caches the cone constants first when coneState is 0.
void qqprjcon(LibraryState& state, double& x, double& y);
// Azimuthal codes 30..39: longitude and latitude in (not centred); direction
// angle A and angular distance c from the projection centre out (radians).
void qqprjazi(LibraryState& state, double& x, double& y);
// Radius of the angular distance c (radians) for codes 30..34.
double qqazirad(LibraryState& state, double c);
// One point through its family's formula without centring (azimuthal: the
// distance already turned into a radius).
void qqprjpnt(LibraryState& state, double& x, double& y);
// Angle in degrees between a latitude and the pole of the cone.
double qqpoldis(const LibraryState& state, double latitude);
// 0 when the ranges suit the current projection code, else 1 after one
// warning (52 wrong order, 2 outside the family's limits).
int qqmapchk(LibraryState& state, double xa, double xe, double ya, double ye);
// Scaling of a map axis system: stores the ranges, moves the origin, fits
// the projection's extent into the axis lengths.
void qqmapscl(LibraryState& state, double xa, double xe, double xor_, double xstp, double ya,
              double ye, double yor, double ystp);
// The map branch of the 2-D transformation: (longitude, latitude) of a map
// axis system to page coordinates, limited to -1.0e6 .. 1.0e6.
void qqtrfmap(LibraryState& state, double x, double y, double& px, double& py);
// Map defaults stored at every grvini.
void qqmapdefs(LibraryState& state);

}  // namespace plotlib
