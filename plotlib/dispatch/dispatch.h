// The device layer: every colour and every line point the drawing routines
// produce reaches the open output through qqsetclr and qqdrwlin, which
// convert page coordinates and colours to what the device wants and call
// its writer (screen driver, raster page, text formats, vector writers).
#pragma once

#include <cstdint>

#include "plotlib/core/state.h"

namespace plotlib {

// Operation codes with which the device layer drives the vector writers.
enum PathOp : int {
    kPathAllocate = 0,
    kPathHeader = 1,
    kPathDrawTo = 2,
    kPathMoveTo = 3,
    kPathLineWidth = 6,
    kPathFlush = 9,
    kPathEnd = 999,
};

// Sets the current colour on the current device. Unless noFlushOnColour is
// set, the pending polyline is flushed first so it keeps its old colour.
void qqsetclr(LibraryState& state, ColourValue colour);

// Draws (op 2) or moves (op 3) to the page point (x, y) on the current
// device; the vector writers also get their other PathOps through it.
void qqdrwlin(LibraryState& state, double x, double y, int op);

// Loads the current colour table into the device (screen palette, or the
// raster driver's table, which the PostScript and PDF images use too).
void qqdevvlt(LibraryState& state);

// Splits a colour-table entry 0x00RRGGBB into its three bytes.
void qqclrbyt(int32_t entry, int& red, int& green, int& blue);

// Filled polygon of n page points on a WMF or EMF metafile.
void qqwmfply(LibraryState& state, const double* xs, const double* ys, int n);

// Sets screen-driver option `code` to `value`; codes 0 and 1 are also kept
// in driverOption (1: the caller supplied its own window).
void qqdevopt(LibraryState& state, int& code, int& value);

// Reads screen-driver option `code` into `value` and returns it.
int qqdevget(LibraryState& state, int& code, int& value);

// A double on its way to a device integer: add 0.5 and cut toward zero, as
// everywhere in the library. NaN becomes 0 and values beyond the int range
// stop at its ends, so no input can make the conversion undefined.
inline int qqrndint(double v) {
    v += 0.5;
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// A page position as device pixels (deviceScale, rounded as above), x and y
// exchanged on a rotated page: where the fills and symbols that the screen
// and the raster page draw themselves put their corners.
inline void qqdevpnt(const LibraryState& state, double x, double y, int& dx, int& dy) {
    if (state.pageRotation != 0) {
        dx = qqrndint(y * state.deviceScale);
        dy = qqrndint((state.pageWidthDev - x) * state.deviceScale);
    } else {
        dx = qqrndint(x * state.deviceScale);
        dy = qqrndint(y * state.deviceScale);
    }
}

// The drawing room's flush of the pending polyline, registered once by the
// file that owns the polyline buffer (draw/polyline.cpp): a colour change
// and sendbf draw the pending line before they act.
using PendingLineFlush = void (*)(LibraryState& state);
bool registerPendingLineFlush(PendingLineFlush flush);

}  // namespace plotlib
