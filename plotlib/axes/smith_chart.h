// Smith chart: impedance to reflection coefficient and back (on admittances
// while axis.smithInverted is 1). getrco and getico are in gravex.h.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Reflection coefficient (gr, gi) of the normalised impedance r + ix.
void qqgetrco(const LibraryState& state, double r, double x, double& gr, double& gi);
// Normalised impedance (r, x) of the reflection coefficient gr + i gi.
void qqgetico(const LibraryState& state, double gr, double gi, double& r, double& x);

}  // namespace plotlib
