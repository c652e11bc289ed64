// Placing 3-D objects built around the origin of box coordinates inside the
// axis box: the object rotation with translation, the matrix that turns an
// object built along z into the direction of a segment, applying such a
// matrix, the nearest point of two lines and the sphere-in-box test.
//
// A 3 x 4 matrix is twelve doubles in rows: m[0..3] give the new x, m[4..7]
// the new y and m[8..11] the new z of (x, y, z, 1).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Rotates n points about x, y and z (where objectRotationOn says so), moves
// them by (tx, ty, tz) and applies the user transformation when it is on.
void qqobjrot(LibraryState& state, double x[], double y[], double z[], int n, double tx, double ty,
              double tz);

// The matrix that turns the z axis onto the direction of the segment from
// (x1, y1, z1) to (x2, y2, z2) of the given length and centres an object of
// that length on the origin. A length <= 1e-35 gives the translation only.
void qqsegmat(double x1, double y1, double z1, double x2, double y2, double z2, double length,
              double matrix[12]);

// Applies a matrix to n points in place.
void qqtrnpts(double x[], double y[], double z[], int n, const double matrix[12]);

// The point of the line A B nearest to the line C D; B for parallel lines.
void qqnearln(double ax, double ay, double az, double bx, double by, double bz, double cx,
              double cy, double cz, double dx, double dy, double dz, double& x, double& y,
              double& z);

// 1 when the sphere of radius r around (x, y, z) lies wholly inside the axis
// box (faces included); 0 otherwise and always while the user
// transformation is on.
int qqsphin(LibraryState& state, double x, double y, double z, double r);

}  // namespace plotlib
