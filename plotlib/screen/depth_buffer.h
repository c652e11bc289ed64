// Depth buffer and z-buffered drawing for the 3-D routines: the depth test
// (OpenGL's own on the GL device, a software buffer of one float per pixel
// otherwise; 2.0 empty, smaller values nearer), z-buffered lines, the shaded
// and z-buffered spans of the Gouraud triangles and the colour-index spans of
// the flat ones. The software paths write into the copied bits of direct
// pixel access on the screen (device code 100 and below) or into the raster
// page's pixels (above 100); without them they draw nothing.
#pragma once

#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"

namespace plotlib {

// op 0 on (made and filled with 2.0), 1 off, 2 every depth back to 2.0,
// 3 clear the picture. error 0 done, 1 memory missing, 2 the buffer is in
// the wrong state for the op.
void qqwdepth(LibraryState& state, int op, int deviceCode, int& error);

// Fills the copied bits with the background (white or black).
void qqwbgclr(LibraryState& state);

// Line between two 3-D points (pixel x, pixel y, depth) in a ColourValue,
// drawn where it passes the depth test.
void qqwzline(LibraryState& state, const double* xs, const double* ys, const double* zs, ColourValue colour,
              int deviceCode);

// Span on row y from x1 to x2 with colour components (0..255) and depth
// interpolated between the ends; depth-tested, blended when blending is on.
void qqwzspan(LibraryState& state, double x1, double x2, int y, const double* rgb1, const double* rgb2,
              double z1, double z2);
void qqwzspan(DriverState& ds, double x1, double x2, int y, const double* rgb1, const double* rgb2, double z1,
              double z2);

// Span on row y from x1 to x2 whose colour index runs from c1 to c2; no
// depth test.
void qqwispan(LibraryState& state, int x1, int x2, int y, double c1, double c2);
void qqwispan(DriverState& ds, int x1, int x2, int y, double c1, double c2);

}  // namespace plotlib
