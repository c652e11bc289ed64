// The plot-coordinate polyline entries and the program's callbacks (user
// coordinates reach page coordinates through axes/axis_coordinates.h). The
// public routines (xmove, xdraw, setcbk, piecbk, wincbk) are in gravex.h.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Page y of a point given with y upwards, under the flip rule.
inline double flipped(const LibraryState& state, double y) {
    if (state.yFlipOn == 1 && state.yFlipOff != 1) return state.pageHeightDev - y;
    return y;
}

// xmove and xdraw for a given state: (x, y) in page units, y upwards under
// the flip rule; no origin, no dashes. A point that is not a number is not
// drawn (xmove: the polyline ends).
void qqxmv(LibraryState& state, double x, double y);
void qqxdrw(LibraryState& state, double x, double y);
// Calls the pie callback (when one is set) with the segment number, the two
// doubles by address and the seven integers.
void qqcalpie(LibraryState& state, int segment, double& a, double& b, int i1, int i2, int i3,
              int i4, int i5, int i6, int i7);
// The arc step and the pie callback switch that every grvini restores.
void qqcrddef(LibraryState& state);
// The pie callback's argument list: the segment number and the two doubles
// by address, the seven integers by value.
using PieCallback = void (*)(int* segment, double* a, double* b, int i1, int i2, int i3, int i4,
                             int i5, int i6, int i7);

}  // namespace plotlib
