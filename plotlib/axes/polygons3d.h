// 3-D polygons: clipping with per-vertex colours against the faces of the
// axis box, the orientation of a projected triangle, the fill colour of a
// polygon, the precondition check before shaded output, and lit colours,
// flat or per vertex.
//
// Polygons are parallel arrays of box coordinates x[], y[], z[] with colour
// components r[], g[], b[] (0..1) per vertex.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Most vertices a clipped 3-D polygon may have; one that would need more is
// dropped whole.
inline constexpr int kClipPolygonCapacity = 8;

// Clips a polygon of n vertices against the six box faces. The six arrays
// are overwritten with the result and must hold kClipPolygonCapacity entries
// each. The result is the new vertex count, 0 when nothing is left or a step
// would need more than kClipPolygonCapacity vertices.
int qqclpply(LibraryState& state, double x[], double y[], double z[], double r[], double g[],
             double b[], int n);

// One face of the clipping: face 1..6 is x >= plane, x <= plane, y >= plane,
// y <= plane, z >= plane, z <= plane. Writes at most `capacity` vertices to
// the output arrays; colours travel (interpolated at a cut) only while the
// z-buffer or image mode is on. Result: the output count, 0 for an empty
// input or when the output would exceed `capacity`.
int qqclpfac(LibraryState& state, const double xi[], const double yi[], const double zi[],
             const double ri[], const double gi[], const double bi[], int n, double xo[],
             double yo[], double zo[], double ro[], double go[], double bo[], int capacity,
             double plane, int face);

// 1 when the point lies inside face `face` with the given plane value (the
// plane included; any other face number counts every point as inside).
int qqinside(double x, double y, double z, double plane, int face);

// 1 when the projected triangle has a non-negative signed area in plot
// coordinates (clockwise on the page), else 0.
int qqfront3(LibraryState& state, const double x[3], const double y[3], const double z[3]);

// Fill colour of a 3-D polygon; with the z-buffer or image mode also its
// components in r[0..n-1], g[], b[].
void qqclr3d(LibraryState& state, ColourValue& colour, double r[], double g[], double b[], int n);

// 0 when shaded 3-D output may go on, 1 (after a warning) when not. need < 0
// skips the device and z-buffer tests; need 1 also asks for the z-buffer or
// image mode when smoothShading is on.
int qqzbchk(LibraryState& state, int need);

// Lit colours of a polygon from the normal of its first three vertices
// (orientation as qqnormal's). Without z-buffer and image mode `colour` is
// the one colour of the mean components; otherwise the components in r, g, b
// (all the mean unless smoothShading is on).
void qqshdtri(LibraryState& state, const double x[], const double y[], const double z[], double r[],
              double g[], double b[], int n, ColourValue& colour, int orientation);
// As qqshdtri with the normal of vertex i pointing from (cx[i], cy[i],
// cz[i]) to the vertex, reversed when inward is 1.
void qqshdcen(LibraryState& state, const double x[], const double y[], const double z[],
              const double cx[], const double cy[], const double cz[], double r[], double g[],
              double b[], int n, ColourValue& colour, int inward);

}  // namespace plotlib
