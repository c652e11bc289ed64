// Filled primitives and hatch patterns: the filled rectangle, the filled
// polygon with device fills and hatching through the scan-line filler, the
// pattern selection and single device points. areaf (the public polygon) is
// in gravex.h.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Filled axis-parallel rectangle between two page points (the page origin
// offsets are added here) in a ColourValue.
void qqfilrct(LibraryState& state, double x1, double y1, double x2, double y2, ColourValue colour);
// Filled polygon of n page points (origin added here) in the current colour
// and pattern. The arrays are work space and may be changed.
void qqfilply(LibraryState& state, double* xs, double* ys, int n);
// Selects hatch pattern n (0..17 by table, larger values as codes). n < 0:
// warning 2, nothing changed.
void qqselpat(LibraryState& state, int n);
// Sets the pattern from its parts and works out the hatch spacing.
void qqpatset(LibraryState& state, int angle, int type, int density, int cross);
// Span callback of the hatch fills: one span (xs[0], ys[0])..(xs[1], ys[1])
// of the rotated polygon, drawn unless the scan filler skips it.
void qqhatlin(LibraryState& state, const double* xs, const double* ys);
// One device point at the page point (x, y) (origin added) in a ColourValue.
void qqsetpnt(LibraryState& state, double x, double y, ColourValue colour);
// The code of predefined pattern n (0..17).
int qqpatcod(int n);
// The fill settings that every grvini restores.
void qqfildef(LibraryState& state);

}  // namespace plotlib
