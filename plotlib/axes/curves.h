// Curves in an open axis system: the nine curve modes, symbols, parallel
// strokes, the attribute cycle from one curve to the next and the point
// checks shared with the map curves (map_curves.h). The public routines
// curve, barwth and splmod are in gravex.h.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Stores the curve settings and the attribute cycle's defaults (every grvini).
void qqcrvdefs(LibraryState& state);
// Point checks: counts the NaN points in nanCount (nanCheck 1) and writes one
// note per point outside the axis ranges (checkMode on, warnings on, not in a
// polar system). Returns the number of NaN points found under nanCheck 1.
int qqcrvchk(LibraryState& state, const double* x, const double* y, int n);
// Not 0 when a logarithmic axis gets a value of 0 or less: qqlogchk for X
// (axis 1) plus qqlogchk for Y (axis 2).
int qqcrvlog(LibraryState& state, const double* x, const double* y, int n);
// 1 after warning 27 when `axis` (1 X, 2 Y, 3 Z) is logarithmic,
// nonPositiveLog is off and one of the n values is 0 or less, else 0.
int qqlogchk(LibraryState& state, const double* v, int n, int axis);
// 1 when a gap check is on and the X or Y step from (x0, y0) to (x1, y1) is
// larger than its limit, else 0.
int qqgapchk(const LibraryState& state, double x1, double x0, double y1, double y0);
// Advances the attribute cycle after a curve.
void qqcrvnxt(LibraryState& state);
// Subdivided lines: the segments are cut into pieces of at most 10 plot
// units (at most 100 halvings) so that curved transformations stay smooth.
void qqsubcrv(LibraryState& state, const double* x, const double* y, int n);
void qqsubseg(LibraryState& state, double x0, double y0, double x1, double y1);

// The pen of the curve routines, in plot coordinates: a point whose plot
// position is not finite is neither drawn nor rounded; it lifts the pen
// (axis.penLifted), and the next draw only moves.
void curveMoveTo(LibraryState& state, double px, double py);
void curveDrawTo(LibraryState& state, double px, double py);

// The current line style and dash pattern, kept while the attribute cycle
// sets its own (curves and map curves).
struct LineStyleCopy {
    int lineStyle, dashCount, dashColourCount;
    int dashLength[10];
    ColourValue dashColour[10];

    void save(const LibraryState& s);
    void restore(LibraryState& s) const;
};
// The attribute cycle's slot of the next curve (1..30).
int curveCycleSlot(const LibraryState& state);
// Line style n through the public line-style routine; the routine named in
// warnings stays the caller's.
void curveLineStyle(LibraryState& state, int n);

}  // namespace plotlib
