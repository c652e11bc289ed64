// The 3-D axis system: scaling of the three axes into the axis box, the view
// of the box and the 4 x 4 matrix that carries box points onto the page, and
// the conversions between user, box, view and plot coordinates that every
// 3-D drawing routine goes through.
#pragma once

#include "plotlib/core/state.h"
#include "plotlib/draw/plane_mapping.h"

namespace plotlib {

// Defaults of the 3-D fields, stored at every grvini.
void qqview3ddefs(LibraryState& state);

// Minima and maxima of the three axes into scale3d, the ordered user ranges
// into userRange3d.
void qqscl3d(LibraryState& state, double xa, double xe, double ya, double ye, double za,
             double ze);
// Focus point, view point (box coordinates, warning 33 and the default for a
// point in the closed box) and the light positions given in user coordinates
// or angles, all from the six scaling limits.
void qqview3d(LibraryState& state, double xa, double xe, double ya, double ye, double za,
              double ze);
// The view matrix for a view point and a focus point (box coordinates), the
// roll and half opening angle (radians), near and far distance (far < 0: no
// far plane), the parallel zoom and the projection kind (0 perspective).
void qqmat3d(const double viewPoint[3], const double focus[3], double roll, double halfAngle,
             double nearDistance, double farDistance, double zoom, int projectionKind,
             double matrix[4][4]);

// User point to box point in place, without userTransform.
void qqusrbox(const LibraryState& state, double& x, double& y, double& z);
// User point to box point in place, then userTransform when it is on.
void qqusr3d(const LibraryState& state, double& x, double& y, double& z);
// n user points to box points in place, then userTransform when it is on.
void qqusrarr(const LibraryState& state, double* x, double* y, double* z, int n);
// Sizes in user units to sizes in box units in place, then userTransform
// (as to a point) when it is on.
void qqusrlen(const LibraryState& state, double& x, double& y, double& z);
// userTransform applied to one box point in place (the three new values
// from the untransformed ones); nothing when userTransformOn is not 1.
void qqtrfusr(const LibraryState& state, double& x, double& y, double& z);
// Box point to user point in place.
void qqboxusr(const LibraryState& state, double& x, double& y, double& z);
// Plot coordinates of a box point (with the page's y flip), using the
// calling thread's state.
void qqtrf3d(double x, double y, double z, double& px, double& py);
// Plot coordinates of a user point (with the y flip), without userTransform.
void qqpos3d(const LibraryState& state, double x, double y, double z, double& px, double& py);

}  // namespace plotlib
