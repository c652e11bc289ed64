/*
 * Maps a page point onto a 3-D axis plane. u and v are the point's fractions of the 2-D axis
 * lengths, p = planeOrigin + u·planeU + v·planeV, and the view matrix with division by hw gives
 * page coordinates again.
 */
#include "plotlib/draw/plane_mapping.h"

namespace plotlib {

void qqplane3(const LibraryState& state, double& x, double& y) {
    const LibraryState::AxisSystem& axis = state.axis;
    const LibraryState::AxisSystem::AxisSystem3d& d3 = axis.d3;
    const double u = (x - state.originX - axis.axisOriginX) / (axis.axisLength[0] - 1.0);
    // v grows as page y falls, so that up on the page is +v.
    const double v = (axis.axisOriginY + state.originY - y) / (axis.axisLength[1] - 1.0);
    double p[3];
    for (int k = 0; k < 3; ++k) p[k] = d3.planeOrigin[k] + u * d3.planeU[k] + v * d3.planeV[k];
    double hx, hy, hz, hw;
    qqhom3d(state, p[0], p[1], p[2], hx, hy, hz, hw);
    x = d3.screenCentreX + d3.screenScale * hx / hw + state.originX;
    y = d3.screenCentreY - d3.screenScale * hy / hw + state.originY;
}

}  // namespace plotlib
