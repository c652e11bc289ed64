/*
 * Routes a user coordinate to page coordinates. Map axis kinds 2 and 3 with a projection go
 * through qqtrfmap and all others through qqtrfxy; qqxyplt adds the page's y flip.
 */
#include "plotlib/axes/axis_coordinates.h"

#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/map_projections.h"
#include "plotlib/draw/plot_coordinates.h"

namespace plotlib {

void qqtrf2d(LibraryState& state, double x, double y, double& px, double& py) {
    const LibraryState::AxisSystem& axis = state.axis;
    if ((axis.axisKind == 2 || axis.axisKind == 3) && axis.projectionCode != 0) {
        qqtrfmap(state, x, y, px, py);
        return;
    }
    qqtrfxy(state, x, y, px, py);
}

void qqxyplt(LibraryState& state, double x, double y, double& px, double& py) {
    qqtrf2d(state, x, y, px, py);
    py = flipped(state, py);
}

}  // namespace plotlib
