// Filled primitives and hatch patterns. Until they land these entry points
// draw nothing.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Filled axis-parallel rectangle between two page points (the page origin
// offsets are added here) in a ColourValue.
void qqfilrct(LibraryState& state, double x1, double y1, double x2, double y2, ColourValue colour);
// Selects hatch pattern n (0..17 by table, larger values as codes).
void qqselpat(LibraryState& state, int n);

}  // namespace plotlib
