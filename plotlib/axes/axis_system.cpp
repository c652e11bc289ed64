#include "plotlib/axes/axis_system.h"

#include <cmath>
#include <cstring>

#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"

namespace plotlib {

void qqgetrco(const LibraryState& state, double x, double y, double& u, double& v) {
    if (state.axis.admittance != 0) {
        const double d = x * x + y * y;
        if (d < 1.0e-35) {
            u = 1.0;
            v = 0.0;
            return;
        }
        x = x / d;
        y = -y / d;
    }
    const double d = (x + 1.0) * (x + 1.0) + y * y;
    if (d < 1.0e-35) {
        u = -1.0;
        v = 0.0;
        return;
    }
    u = (x * x + y * y - 1.0) / d;
    v = 2.0 * y / d;
}

void getrco(double x, double y, double& u, double& v) {
    LibraryState* state = qqlevel(1, 3, "getrco");
    if (state == nullptr) return;
    qqgetrco(*state, x, y, u, v);
}

void qqaxsdef(LibraryState& state) {
    std::memset(&state.axis, 0, sizeof state.axis);
    LibraryState::AxisSystem& axis = state.axis;
    axis.scaleX = 1.0;
    axis.scaleY = 1.0;
    axis.originY = state.pageHeightDev;
    axis.nonPositiveValue = 0.0;
    for (int i = 0; i < 4; ++i) axis.view[i][i] = 1.0;
    axis.viewScale = 1.0;
}

void qqclpwin(LibraryState& state, int op) {
    qqflush(state);
    int* saved = state.savedClip;
    if (op == 0) {
        saved[0] = state.clipXMin;
        saved[1] = state.clipYMin;
        saved[2] = state.clipXMax;
        saved[3] = state.clipYMax;
        if (state.axis.planeDefined != 0 && state.planeProjection != 0) return;
        const LibraryState::AxisSystem& axis = state.axis;
        if (axis.axisKind == 1 || axis.circularOutline != 0) {
            state.circleClip = 1;
            state.clipCentreX = axis.polarCentreX;
            state.clipCentreY = axis.polarCentreY;
            state.clipRadius = axis.axisKind == 1 ? state.axisLengthX / 2.0 : axis.azimuthRadius;
            return;
        }
        // The plotting area: axis origin at the lower-left corner of the
        // current axis lengths.
        state.clipXMin = state.axisPosX;
        state.clipYMin = state.axisPosY - state.axisLengthY + 1;
        state.clipXMax = state.axisPosX + state.axisLengthX - 1;
        state.clipYMax = state.axisPosY;
    } else {
        state.clipXMin = saved[0];
        state.clipYMin = saved[1];
        state.clipXMax = saved[2];
        state.clipYMax = saved[3];
        state.circleClip = 0;
    }
}

void qqprjcyl(LibraryState&, double&, double&) {}
void qqprjwld(LibraryState&, double&, double&) {}
void qqprjcon(LibraryState&, double&, double&) {}
void qqprjazi(LibraryState&, double&, double&) {}
double qqazirad(LibraryState&, double distance) { return distance; }

void grfini(LibraryState& state, double x1, double y1, double z1, double x2, double y2, double z2,
            double x3, double y3, double z3) {
    if (state.level != 3) {
        qqwarn(state, 35);
        return;
    }
    LibraryState::AxisSystem& axis = state.axis;
    const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2}, p3[3] = {x3, y3, z3};
    for (int k = 0; k < 3; ++k) {
        axis.planeP[k] = p1[k];
        axis.planeU[k] = p2[k] - p1[k];
        axis.planeV[k] = p3[k] - p2[k];
    }
    // The plane spans the page: page points map linearly onto it.
    state.planePageX = 0.0;
    state.planePageY = state.pageHeightDev;
    state.planePageWidth = state.pageWidthDev + 1.0;
    state.planePageHeight = state.pageHeightDev + 1.0;
    axis.planeDefined = 1;
    axis.planeSavedLevel = state.level;
    state.planeProjection = 1;
    state.level = 1;
}

void grffin(LibraryState& state) {
    qqflush(state);
    state.planeProjection = 0;
    // Back in the 3-D axis system the plane was defined in.
    if (state.axis.planeSavedLevel == 3 && state.level == 1) state.level = 3;
    state.axis.planeSavedLevel = 0;
}

}  // namespace plotlib
