#include "plotlib/axes/axis_coordinates.h"

#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/map_projections.h"

namespace plotlib {

namespace {

// Page y of a point given with y upwards, under the flip rule (as the
// plot-coordinate entries of draw/plot_coordinates.cpp flip it).
double flipped(const LibraryState& state, double y) {
    if (state.yFlipOn == 1 && state.yFlipOff != 1) return state.pageHeightDev - y;
    return y;
}

}  // namespace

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
