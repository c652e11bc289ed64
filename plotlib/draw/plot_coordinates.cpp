#include "plotlib/draw/plot_coordinates.h"

#include <algorithm>
#include <cmath>

#include "plotlib/axes/axis_system.h"
#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"

namespace plotlib {

namespace {

constexpr double kCartesianLimit = 1.0e6;

double log_value(const LibraryState::AxisSystem& axis, double v) {
    if (v <= 0.0 && axis.nonPositiveSwitch == 1) return axis.nonPositiveValue;
    return std::log10(v);
}

// Page y of a point given with y upwards, under the flip rule.
double flipped(const LibraryState& state, double y) {
    if (state.yFlipOn == 1 && state.yFlipOff != 1) return state.pageHeightDev - y;
    return y;
}

// Writes a transformed point at the end of the polyline buffer; a full
// buffer goes to the device and its last point starts the next batch.
void store(LibraryState& state, double x, double y) {
    if (state.planeProjection == 1) qqplntrf(state, x, y);
    if (state.userTransform == 1) qqusrtrf(state, x, y);
    state.pointX[state.pointCount] = x;
    state.pointY[state.pointCount] = y;
    if (++state.pointCount == 100) {
        qqflush(state);
        state.pointX[0] = x;
        state.pointY[0] = y;
        state.pointCount = 1;
    }
}

}  // namespace

void qqcrddef(LibraryState& state) {
    state.arcStep = 10.0 / state.unitScale;
    state.pieCallbackSet = 0;
}

void qqtrf2d(LibraryState& state, double x, double y, double& px, double& py) {
    const LibraryState::AxisSystem& axis = state.axis;
    if (axis.axisKind == 1) {
        const double quarter = axis.polarQuarter * state.piValue / 2.0;
        const double rho = x * axis.scaleX;
        const double theta =
            axis.polarClockwise != 0 ? quarter + (2.0 * state.piValue - y) : y + quarter;
        px = axis.polarCentreX + rho * std::cos(theta);
        py = axis.polarCentreY - rho * std::sin(theta);
        return;
    }
    if (axis.axisKind == 4) {
        double u = 0.0, v = 0.0;
        qqgetrco(state, x, y, u, v);
        px = (u + 1.0) * axis.scaleX + axis.originX;
        py = axis.originY - (v + 1.0) * axis.scaleY;
        return;
    }
    const int code = axis.projectionCode;
    const bool map = axis.axisKind != 0 &&
                     ((code >= 1 && code <= 39) || code == 100);
    if (!map) {
        if (axis.logX != 0) x = log_value(axis, x);
        if (axis.logY != 0) y = log_value(axis, y);
        px = (x - axis.xMin) * axis.scaleX + axis.originX;
        py = axis.originY - (y - axis.yMin) * axis.scaleY;
        // Far-off points stop here so that later integer conversions stay in
        // range (NaN passes on and is not drawn).
        if (px < -kCartesianLimit) px = -kCartesianLimit;
        if (px > kCartesianLimit) px = kCartesianLimit;
        if (py < -kCartesianLimit) py = -kCartesianLimit;
        if (py > kCartesianLimit) py = kCartesianLimit;
        return;
    }
    if (code == 100) {
        double u = x, v = y;
        const DriverState* ds = driverStateOf(state);
        if (ds != nullptr && ds->projectionCallback != nullptr) ds->projectionCallback(&u, &v);
        px = axis.originX + u;
        py = axis.originY - v;
        return;
    }
    double lambda = x - (axis.xMin + axis.xMax) / 2.0;
    double u = 0.0, v = 0.0;
    if (code <= 19) {
        u = lambda;
        v = y;
        if (code <= 9) qqprjcyl(state, u, v);
        else qqprjwld(state, u, v);
    } else if (code <= 29) {
        if (lambda < -180.0) lambda += 360.0;
        else if (lambda > 180.0) lambda -= 360.0;
        double theta = lambda, r = y;
        qqprjcon(state, theta, r);
        u = std::sin(theta) * r;
        v = axis.conicYRef - std::cos(theta) * r;
        if (axis.conicSign != 0) v = -v;
    } else {
        double theta = x, distance = y;
        qqprjazi(state, theta, distance);
        const double r = qqazirad(state, distance) * axis.scaleY;
        px = std::cos(theta) * r + axis.originX;
        py = axis.originY - std::sin(theta) * r;
        return;
    }
    px = u * axis.scaleX + axis.originX;
    py = axis.originY - v * axis.scaleY;
}

void qqxyplt(LibraryState& state, double x, double y, double& px, double& py) {
    qqtrf2d(state, x, y, px, py);
    py = flipped(state, py);
}

void qqxmv(LibraryState& state, double x, double y) {
    y = flipped(state, y);
    qqflush(state);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    state.currentX = x;
    state.currentY = y;
    store(state, x, y);
}

void qqxdrw(LibraryState& state, double x, double y) {
    y = flipped(state, y);
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    state.currentX = x;
    state.currentY = y;
    store(state, x, y);
}

void xmove(double x, double y) {
    LibraryState* state = qqlevel(1, 3, "xmove");
    if (state != nullptr) qqxmv(*state, x, y);
}

void xdraw(double x, double y) {
    LibraryState* state = qqlevel(1, 3, "xdraw");
    if (state != nullptr) qqxdrw(*state, x, y);
}

void setcbk(void (*callback)(double*, double*), const char* keyword) {
    LibraryState* state = qqlevel(0, 3, "setcbk");
    if (state == nullptr) return;
    if (qqkeyw(*state, "MYPR", 1, keyword) == 0) return;
    ensureDriverState(*state).projectionCallback = callback;
}

void piecbk(void (*callback)()) {
    LibraryState* state = qqlevel(1, 3, "piecbk");
    if (state == nullptr) return;
    ensureDriverState(*state).pieCallback = callback;
    state->pieCallbackSet = 1;
}

void wincbk(void (*callback)(), const char* keyword) {
    LibraryState* state = qqlevel(1, 3, "wincbk");
    if (state == nullptr) return;
    const int k = qqkeyw(*state, "SIZE+NOSI", 2, keyword);
    if (k == 0) return;
    ensureDriverState(*state).windowCallback = k == 1 ? callback : nullptr;
}

void qqcalpie(LibraryState& state, int segment, double& a, double& b, int i1, int i2, int i3,
              int i4, int i5, int i6, int i7) {
    const DriverState* ds = driverStateOf(state);
    if (ds == nullptr || ds->pieCallback == nullptr || state.pieCallbackSet != 1) return;
    reinterpret_cast<PieCallback>(ds->pieCallback)(&segment, &a, &b, i1, i2, i3, i4, i5, i6, i7);
}

}  // namespace plotlib
