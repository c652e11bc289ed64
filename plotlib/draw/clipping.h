// Clipping of line segments against the clipping window (a rectangle with a
// tolerance of 0.001, or a circle) and the offset outlines of wide lines.
// What passes goes on to the hidden-line horizons (horizons.h), the shielded
// regions (region_clipping.h, which also has the line and ellipse
// intersections used here) or the device.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Region codes of a point against an integer box: x code 1 left of it, 3
// right of it, 2 inside the x range; y code likewise. Returns how many of
// the two coordinates are outside (0, 1 or 2).
int qqregcod(double x, double y, int xmin, int ymin, int xmax, int ymax, int& xcode,
             int& ycode);
// 1 when the page point lies outside the clipping window, else 0.
int qqoutsid(const LibraryState& state, double x, double y);
// Clips one segment against the clipping window and draws what remains.
void qqclpseg(LibraryState& state, double x1, double y1, double x2, double y2);
// Draws a clipped segment: f = 1 moves to its start first, f = -1 draws
// nothing, f = 0 only draws to its end; through the hidden-line horizons
// when they are on, else around the shielded regions when there are any.
void qqclpout(LibraryState& state, double x1, double y1, double x2, double y2, int f);
// x of the line through the two points at height y (x1 when horizontal).
double qqxaty(double x1, double y1, double x2, double y2, double y);
// y of the line through the two points at x (y1 when vertical).
double qqyatx(double x1, double y1, double x2, double y2, double x);
// Appends a round cap of radius r around (cx, cy) for direction a to an
// outline ending at (px, py); (px, py) becomes the cap's last point.
void qqlncap(LibraryState& state, double cx, double cy, double r, double a, double& px,
             double& py);
// Offset outlines (rings) of the buffered polyline for a wide line on a
// device that cannot draw widths; part of the flush.
void qqwidlin(LibraryState& state);

}  // namespace plotlib
