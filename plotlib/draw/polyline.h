// The polyline pipeline: move-to and draw-to in page coordinates, the dash
// stepper and the 100-point buffer that is handed to the device. Until the
// pipeline lands, these entry points keep no points, so nothing is drawn
// through them.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Hands the buffered polyline to the device and empties the buffer.
void qqflush(LibraryState& state);
// Moves the pen to the page point (x, y) plus the page origin offsets; the
// next draw starts a new polyline there.
void qqmove(LibraryState& state, double x, double y);

}  // namespace plotlib
