/*
 * Holds the page-unit polyline entries and the callback setters. qqxmv flushes and starts a new
 * polyline, while qqxdrw extends it. Both apply the y flip, skip non-finite points, record the
 * current position, and store points through the plane mapping and the user transform into a
 * 100-point buffer. The callbacks are kept in the driver state, and the pie callback runs only
 * while pieCallbackSet is 1.
 */
#include "plotlib/draw/plot_coordinates.h"

#include <algorithm>
#include <cmath>

#include "plotlib/core/warnings.h"
#include "plotlib/draw/plane_mapping.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"

namespace plotlib {

namespace {

// Writes a transformed point at the end of the polyline buffer; a full
// buffer goes to the device and its last point starts the next batch.
void store(LibraryState& state, double x, double y) {
    // The plane mapping runs before the user transform, so the transform acts on projected page
    // points.
    if (state.axis.d3.planeActive == 1) qqplane3(state, x, y);
    if (state.userTransform == 1) qqusrtrf(state, x, y);
    state.pointX[state.pointCount] = x;
    state.pointY[state.pointCount] = y;
    // Example: the 100th point flushes the buffer, and that point becomes index 0, so the line
    // goes on without a gap.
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

void qqxmv(LibraryState& state, double x, double y) {
    y = flipped(state, y);
    // The flush comes before the finite check, so a non-numeric move still ends the current
    // polyline.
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
    // MYPR is the only keyword accepted.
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
    // NOSI clears the window callback.
    ensureDriverState(*state).windowCallback = k == 1 ? callback : nullptr;
}

void qqcalpie(LibraryState& state, int segment, double& a, double& b, int i1, int i2, int i3,
              int i4, int i5, int i6, int i7) {
    const DriverState* ds = driverStateOf(state);
    if (ds == nullptr || ds->pieCallback == nullptr || state.pieCallbackSet != 1) return;
    // The pointer is stored untyped and cast back to the PieCallback argument list to be called.
    reinterpret_cast<PieCallback>(ds->pieCallback)(&segment, &a, &b, i1, i2, i3, i4, i5, i6, i7);
}

}  // namespace plotlib
