// The 3-D pen: moving and drawing in box coordinates, clipped against the
// axis box or the view volume and projected onto the page through the 2-D
// pen; the region codes, segment clippers and plane cuts that the 3-D
// polygon and z-buffer output share; and the checks of 3-D point arrays.
//
// Box coordinates span -L/2 .. +L/2 on each axis (L the axis' boxLength);
// the faces belong to the box. A homogeneous point (X, Y, Z, W) lies in the
// view volume when -W <= X <= W, -W <= Y <= W and 0 <= Z <= W.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Defaults of this family, stored at every grvini: the counter of 3-D points
// outside the axis ranges starts again at 0.
void qqclp3ddefs(LibraryState& state);

// Region codes of a box point, per axis 1 below -L/2, 3 above +L/2, 2
// between (faces included); the result is how many coordinates lie outside.
int qqreg3d(LibraryState& state, double x, double y, double z, int& cx, int& cy, int& cz);

// Where the segment P0 -> P1 meets the plane x = h (giving its y and z in u,
// v), y = h (x, z) or z = h (x, y). 0 when there is a cut; 1 when there is
// none, and the outputs are then not touched.
int qqcutx(double x0, double y0, double z0, double x1, double y1, double z1, double h, double& u,
           double& v);
int qqcuty(double x0, double y0, double z0, double x1, double y1, double z1, double h, double& u,
           double& v);
int qqcutz(double x0, double y0, double z0, double x1, double y1, double z1, double h, double& u,
           double& v);

// Clips the segment (xs[0], ys[0], zs[0]) - (xs[1], ys[1], zs[1]) to the axis
// box in place; 1 when a part of it lies in the box, else 0.
int qqclp3d(LibraryState& state, double xs[2], double ys[2], double zs[2]);

// 1 when the homogeneous point lies outside the view volume, else 0.
int qqouthom(double X, double Y, double Z, double W);
// Clips a homogeneous segment to the view volume in place; 1 when a part of
// it lies in the volume, else 0.
int qqclphom(double Xs[2], double Ys[2], double Zs[2], double Ws[2]);

// Pen up and pen down in box coordinates (userTransform applied when on).
void qqmov3d(LibraryState& state, double x, double y, double z);
void qqdrw3d(LibraryState& state, double x, double y, double z);

// Polyline through n user points, a new piece after every gap (qqgap3d);
// the current colour is kept.
void qqcrv3d(LibraryState& state, const double x[], const double y[], const double z[], int n);

// 1 when the user points (x1, y1, z1) and (x0, y0, z0), consecutive on a
// curve, are farther apart on an axis than that axis' gap distance allows.
int qqgap3d(LibraryState& state, double x1, double x0, double y1, double y0, double z1, double z0);

// 1 (after warning 27) when an array holds a value <= 0 for a logarithmic
// axis that does not replace such values; tested for x, then y, then z.
int qqlog3d(LibraryState& state, const double x[], const double y[], const double z[], int n);

// Counts the NaN points in nanCount and reports each point outside the axis
// ranges as a note (when the point check and the warnings are on).
void qqchk3d(LibraryState& state, const double x[], const double y[], const double z[], int n);

}  // namespace plotlib
