// The colour-table entry nearest to a colour, for devices that can only
// show table indexes.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Index of the entry of colourTable nearest to (r, g, b) (bytes 0..255) by
// the sum of absolute differences of the three bytes, over the first 9
// entries (table kind 0), 16 (kind 7) or all 256; the lowest index wins a
// tie, and an exact match ends the search.
int qqnearcl(const LibraryState& state, int r, int g, int b);

}  // namespace plotlib
