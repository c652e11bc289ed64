/*
 * grfini fixes an axis plane from three points: P1 is the origin and P2 - P1 and P3 - P2 are the
 * edges. It drops the library to level 1 for 2-D drawing, and grffin clears the plane and returns
 * to level 3. Both flush pending output first, so everything drawn before the switch goes out
 * under the mapping it was drawn with.
 */
#include "plotlib/draw/plane_mapping.h"

#include "plotlib/axes/axis_system3d.h"
#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"

namespace plotlib {

void grfini(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
            double z3) {
    LibraryState* st = qqlevel(3, 3, "grfini");
    if (st == nullptr) return;
    LibraryState& state = *st;
    if (state.axis.axisKind != 3) {
        qqwarn(state, 35);
        return;
    }
    // Whatever was drawn before goes out unmapped.
    qqflush(state);
    LibraryState::AxisSystem::AxisSystem3d& d3 = state.axis.d3;
    const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2}, p3[3] = {x3, y3, z3};
    for (int k = 0; k < 3; ++k) {
        d3.planeOrigin[k] = p1[k];
        d3.planeU[k] = p2[k] - p1[k];
        d3.planeV[k] = p3[k] - p2[k];
    }
    state.level = 1;
    d3.planeActive = 1;
}

void grffin() {
    LibraryState* st = qqlevel(1, 3, "grffin");
    if (st == nullptr) return;
    LibraryState& state = *st;
    LibraryState::AxisSystem::AxisSystem3d& d3 = state.axis.d3;
    if (d3.planeActive != 1) {
        qqwarn(state, 34);
        return;
    }
    // What was drawn in the plane goes out while it is still mapped.
    qqflush(state);
    d3.planeActive = 0;
    // Drawing in the plane may have set up a 2-D axis system, since graf sets axisKind 0, so the
    // 3-D kind is put back.
    state.axis.axisKind = 3;
    state.level = 3;
}

}  // namespace plotlib
