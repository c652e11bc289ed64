// Lines on the raster page: the polyline buffer of pixel points and the
// paths that turn a polyline into pixels (point, thin, clipped with width
// 2 and 3, anti-aliased on RGBA pages; widths of 4 and more are filled
// shapes, see wide_lines.h), with the horizontal, vertical and 45-degree
// spans that the fills use too.
//
// No routine here writes outside the page, whatever it is given: a segment
// or span that lies inside the page is drawn with one bounds test per call,
// one that leaves it is cut to the page.
#pragma once

#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"

namespace plotlib {

// Adds a point to the polyline buffer: op 2 draws to (x, y); any other op
// (3 move, 999 final flush) ends the polyline and starts the next at (x, y).
void qqvline(LibraryState& state, int x, int y, int op);

// Rasterises one polyline of n points; n = 1 draws a point.
void qqvpline(DriverState& ds, const int* xs, const int* ys, int n);

// The raster page's flush: draws the buffered polyline (more than one point,
// or one point that is not pending) and keeps its last point as the pending
// start of the next. Every page routine calls it before it acts.
void qqvflush(DriverState& ds);

// Horizontal spans from x1 to x2 on row y (indexed / RGBA page); with
// penWidth > 1 further rows y + 1, y - 1, y + 2, ... Clamped to the clip
// rectangle when clipSaved is on.
void qqvhspi(DriverState& ds, int x1, int y, int x2);
void qqvhspr(DriverState& ds, int x1, int y, int x2);

// Vertical spans from y1 to y2 in column x, further columns x + 1, x - 1, ...
void qqvvspi(DriverState& ds, int x, int y1, int y2);
void qqvvspr(DriverState& ds, int x, int y1, int y2);

// 45-degree segment, each pixel inside the clip rectangle.
void qqvdiag(DriverState& ds, int x1, int y1, int x2, int y2);

}  // namespace plotlib
