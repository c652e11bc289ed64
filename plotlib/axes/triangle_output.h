// Triangles on every device and the 3-D output primitives: points in box
// coordinates go through clipping, the view matrix and the projection onto
// the page, then to the PLY collection, the depth-sort collection, the
// z-buffer or plain drawing.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// One filled triangle on the current device; x[3], y[3] in plot
// coordinates without the page origin.
void qqfiltri(LibraryState& state, const double* x, const double* y, ColourValue colour);
// One colour-interpolated triangle (x[3], y[3] plot coordinates, colours[3])
// through the driver's 2-D triangle, and through its 3-D triangle at depth 0.
void qqtrigr2(LibraryState& state, const double* x, const double* y, const ColourValue* colours);
void qqtrigr3(LibraryState& state, const double* x, const double* y, const ColourValue* colours);

// One filled 3-D polygon of n (3..8) points in box coordinates, with colour
// components 0..1 per vertex (z-buffer and image mode) and a flat colour.
void qqpol3d(LibraryState& state, const double* x, const double* y, const double* z, const double* red,
             const double* green, const double* blue, int n, ColourValue colour);
// The closed outline of a 3-D polygon of n points.
void qqout3d(LibraryState& state, const double* x, const double* y, const double* z, int n, ColourValue colour);
// A small cross at each of n 3-D points, one colour per point.
void qqmrk3d(LibraryState& state, const double* x, const double* y, const double* z, const ColourValue* colours,
             int n);
// One 3-D line drawn with depth.
void qqzlin3d(LibraryState& state, double x1, double y1, double z1, double x2, double y2, double z2,
              ColourValue colour);

}  // namespace plotlib
