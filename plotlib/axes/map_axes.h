// Map axis systems: grafmp, xaxmap and yaxmap (gravex.h) and the routines
// that draw map axes whose ticks and labels sit where the meridians and
// parallels cross the axis lines, the projected outline of world and
// hemisphere maps, and the latitude labels along it.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// One map axis (axis 1 X from (x, y) to the right, 2 Y from (x, y) upward);
// flip 1 puts ticks, labels and name on the other side.
void qqmapaxs(LibraryState& state, double a, double b, double or_, double step, int length,
              const char* name, int flip, int x, int y, int axis);
// The ticks of one map axis; minor and major are the signed tick lengths.
void qqmaptic(LibraryState& state, double a, double b, double or_, double step, int length,
              int minor, int major, int ticksPerLabel, int x, int y, int tickPosition, int axis);
// The labels of one map axis; returns their extent across the axis.
int qqmaplab(LibraryState& state, double a, double b, double or_, double step, int length,
             int flip, int x, int y, int axis);
// 1 and the page x where the meridian crosses page row y inside the X axis,
// else 0.
int qqmapxat(LibraryState& state, double longitude, int y, int& x);
// 1 and the page y where the parallel crosses page column x inside the Y
// axis, else 0.
int qqmapyat(LibraryState& state, double latitude, int x, int& y);
// The outline frame of azimuthal and world maps.
void qqmapfrm(LibraryState& state);
// Latitude labels along the outline of world and azimuthal maps.
void qqwldlat(LibraryState& state, double xa, double xe, double xor_, double xstep, double ya,
              double ye, double yor, double ystep);
void qqazilat(LibraryState& state, double xa, double xe, double xor_, double xstep, double ya,
              double ye, double yor, double ystep);

}  // namespace plotlib
