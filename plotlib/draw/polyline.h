// The polyline pipeline: move-to and draw-to in page coordinates, the dash
// stepper and the 100-point buffer that is handed to the device, through the
// clipper (clipping.h) and, for wide lines, the offset outlines.
//
// Page coordinates: doubles in page units with the page origin offsets added,
// y growing downwards. Angles are radians with y pointing up, so a segment
// from P to Q has the angle atan2(Py - Qy, Qx - Px).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Moves the pen to (x + originX, y + originY); the next draw starts a new
// polyline there. With a line offset the move is only remembered.
void qqmove(LibraryState& state, double x, double y);
// Draws to (x + originX, y + originY) with the current line style.
void qqdraw(LibraryState& state, double x, double y);
// Appends the page point (x, y) (no origin, no dashes); a point equal to the
// last one replaces it.
void qqpadd(LibraryState& state, double x, double y);
// Flushes and starts a new polyline at the page point (x, y) (no origin).
void qqpline(LibraryState& state, double x, double y);
// Line between two page points: xs[0], ys[0] to xs[1], ys[1].
void qqpseg(LibraryState& state, const double* xs, const double* ys);
// Hands the buffered polyline to the device and empties the buffer.
void qqflush(LibraryState& state);
// Restarts the dash pattern at its first element.
void qqdshrst(LibraryState& state);
// Line between two integer page points (no y flip), in the current colour.
void qqlinei(LibraryState& state, int nx1, int ny1, int nx2, int ny2);
// The user's affine map, in place.
void qqusrtrf(const LibraryState& state, double& x, double& y);
// atan2(dy, dx), or -/+1.570796 when |dx| <= 1e-6.
double qqatan2(double dy, double dx);
// Closed outline of n page points (back to the first), in the current colour.
void qqpolout(LibraryState& state, const double* xs, const double* ys, int n);

// Span callback of text filled by the scan-line filler: turns the span's two
// end points back by the filler's hatch angle and draws them as one line.
void qqtxspan(LibraryState& state, const double* xs, const double* ys);

}  // namespace plotlib
