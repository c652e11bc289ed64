// Projected 3-D axes: the second way a 3-D axis system draws its axes. Each
// axis line, its ticks, labels and name are placed directly in plot
// coordinates from projected points of the axis; ticks run along the
// projected direction of a neighbouring axis.
//
// Angles are page angles in radians: for two plot points p0 -> p1 the angle
// is atan2(p0.y - p1.y, p1.x - p0.x), counter-clockwise with y pointing up.
// Minimum, maximum, first label and step are scaling values (base-10
// exponents on a logarithmic axis); positions a and b are the two user
// coordinates that stay constant along the axis ((y, z) for x, (x, z) for y,
// (x, y) for z).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Draws the three axes from the twelve scaling values of graf3d.
void qqaxprj3(LibraryState& state, double xa, double xe, double xor_, double xstep, double ya,
              double ye, double yor, double ystep, double za, double ze, double zor,
              double zstep);
// One axis (axis 1..3): line, ticks, labels and name, each in its part
// colour. side 1 puts ticks, labels and name on the other side.
void qqaxis3d(LibraryState& state, double minimum, double maximum, double first, double step,
              const char* name, int side, int log, double a, double b, double ownAngle,
              double otherAngle, int axis);
// Ticks of one axis with the signed tick lengths.
void qqtick3d(LibraryState& state, double minimum, double maximum, double first, double step,
              int minorLength, int majorLength, int ticksPerLabel, int side, int log, int tickPos,
              double a, double b, double ownAngle, double otherAngle, int axis);
// Labels of one axis; the label extent across the axis in plot units.
int qqlab3d(LibraryState& state, double minimum, double maximum, double first, double step,
            int side, int log, double a, double b, double ownAngle, double otherAngle, int axis);
// Name of one axis beyond its labels (extent as qqlab3d gave it).
void qqname3d(LibraryState& state, const char* name, double minimum, double maximum, int side,
              int log, int extent, double a, double b, double ownAngle, double otherAngle,
              int axis);

}  // namespace plotlib
