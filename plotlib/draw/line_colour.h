// Conversions between colour components (0..1) and ColourValues.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// The explicit colour 0x01BBGGRR of three components 0..1 (each times 255
// plus 0.5, truncated); -1 when a component lies outside -0.001..1.001.
ColourValue qqrgbclr(double r, double g, double b);

// Components 0..1 of a ColourValue: an explicit colour from its bytes, an
// index from its entry of the colour table.
void qqclrrgb(const LibraryState& state, ColourValue colour, double& r, double& g, double& b);

}  // namespace plotlib
