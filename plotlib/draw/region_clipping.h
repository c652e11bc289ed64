// Clipping of line segments against the shielded regions (shields.h): a
// segment is split at all its crossings with the borders of the active
// regions, and each piece is drawn or moved over by testing its midpoint
// against them. Each region kind only supplies its crossings (extra split
// points are harmless) and an inside test.
//
// Coordinates are page coordinates (page units with the origin offsets
// added, y down), as in the polyline buffer.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Room of the crossing list of one segment.
inline constexpr int kCrossingCapacity = 304;

// Draws the segment (x1, y1)-(x2, y2) around the active regions; the device
// pen must be at (x1, y1). Ends with a draw or a move to (x2, y2).
void qqshdclp(LibraryState& state, double x1, double y1, double x2, double y2);

// Line output of the hidden-line horizons: op 3 moves, op 2 draws from the
// last point given here, around the regions when there are any.
void qqshdlin(LibraryState& state, double x, double y, int op);

// 3 when (x, y) lies inside an active region, else 2: the pen operation of
// the piece whose midpoint it is.
int qqshdin(const LibraryState& state, double x, double y);

// Crossing routines. The segment is in the crossing list at slots c and
// c + 1; crossings are written from slot c on and c grows by their number.
// Result 2 (go on) or 3 (the whole segment lies in the region).
//
// Rectangle xmin..xmax, ymin..ymax (borders with a tolerance of 0.001).
int qqclprct(double* xs, double* ys, int& c, int xmin, int ymin, int xmax, int ymax);
// Axis-parallel ellipse of semi-axes a, b around (xc, yc).
int qqclpell(double xc, double yc, double a, double b, double* xs, double* ys, int& c);
// Circular sector of radius rad around (xc, yc) from angle a1 to a2 (radians,
// counter-clockwise on the page); never reports the segment inside.
void qqclppie(double xc, double yc, double rad, double a1, double a2, double* xs, double* ys,
              int& c);
// Polygon of n corners (x, y pairs): a split point wherever the segment's
// line meets an edge's line; warning 26 when the list is full.
void qqclpply(LibraryState& state, const int16_t* corners, int n, double x1, double y1,
              double x2, double y2, double* xs, double* ys, int& c, int capacity);

// Keeps the crossings strictly between the ends and orders them from
// (x1, y1) towards (x2, y2); c becomes the number kept.
void qqshdsrt(double x1, double y1, double x2, double y2, double* xs, double* ys, int& c);

// Crossings of the whole line through P and Q with the ellipse of
// semi-axes a, b around the origin: 0, 1 or 2 points in xs, ys. A line with
// |Px - Qx| < 0.1 is taken as vertical at Px.
int qqellint(double a, double b, double px, double py, double qx, double qy, double* xs,
             double* ys);

// Intersection of the line through A and B with the line through C and D:
// 1 and the point, or 0 when the slopes differ by less than 0.001 or both
// lines are vertical.
int qqlinint(double ax, double ay, double bx, double by, double cx, double cy, double dx,
             double dy, double& x, double& y);

}  // namespace plotlib
