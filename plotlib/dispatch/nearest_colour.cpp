/*
 * Searches the leading colour-table entries linearly, scoring each by the sum of byte differences;
 * qqsetclr uses it for devices of 8 bits or less.
 */
#include "plotlib/dispatch/nearest_colour.h"

#include <cstdlib>

namespace plotlib {

int qqnearcl(const LibraryState& state, int r, int g, int b) {
    const int n = state.colourTableKind == 0 ? 9 : state.colourTableKind == 7 ? 16 : 256;
    int best = 0;
    // Starts above any real distance, which is at most 3 × 255 = 765.
    int bestDistance = 1 << 30;
    for (int i = 0; i < n; ++i) {
        const uint32_t entry = static_cast<uint32_t>(state.colourTable[i]);
        const int d = std::abs(static_cast<int>((entry >> 16) & 0xFFu) - r) +
                      std::abs(static_cast<int>((entry >> 8) & 0xFFu) - g) +
                      std::abs(static_cast<int>(entry & 0xFFu) - b);
        if (d == 0) return i;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace plotlib
