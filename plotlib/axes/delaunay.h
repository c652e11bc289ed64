// Delaunay triangulation of points in the plane by incremental insertion in
// ascending x into an enclosing super triangle.
#pragma once

namespace plotlib {

// Triangulates the n points (xs, ys), which are only read. Triangle t is
// (i1[t], i2[t], i3[t]) with point numbers from 1; the arrays hold nmax
// entries. code: 0 success, 1 bad parameter (nmax < 2n + 1, n < 1 or a
// coordinate that is not finite), 2 no memory, 3 edge list full,
// 4 degenerate triangle (collinear points), 5 triangle arrays full. A
// coordinate beyond 1e100 in magnitude counts as not finite.
// triangles is 0 unless the code is 0.
void qqdelaun(const double* xs, const double* ys, int n, int* i1, int* i2, int* i3, int nmax, int& triangles,
              int& code);

}  // namespace plotlib
