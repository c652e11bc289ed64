// The mapping of 2-D drawing onto an axis plane of a 3-D axis system: grfini
// (gravex.h) fixes a plane by three box corners and drops the library to
// level 1, so that every 2-D drawing lands on that face of the axis box;
// grffin ends it. The pen and fill routines apply the mapping while
// planeActive is 1, through the view transform of the axis system.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Carries a page point (page offsets included) into the current axis plane
// and through the 3-D projection, in place: the 2-D axis area from the axis
// origin to nx - 1 right and ny - 1 up lands on the quadrilateral P1, P2, P3.
void qqplane3(const LibraryState& state, double& x, double& y);
// Homogeneous view coordinates of a box point.
// Inline: the 3-D projection of every point goes through it.
inline void qqhom3d(const LibraryState& state, double x, double y, double z, double& hx, double& hy, double& hz,
                    double& hw) {
    const double(&m)[4][4] = state.axis.d3.viewMatrix;
    hx = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
    hy = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
    hz = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
    hw = m[3][0] * x + m[3][1] * y + m[3][2] * z + m[3][3];
}

}  // namespace plotlib
