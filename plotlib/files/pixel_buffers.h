// Small helpers of the picture writers: a bounded append into a memory buffer
// and the red-blue exchange of RGB rows.
#pragma once

#include <cstdint>

namespace plotlib {

// Appends `length` bytes of `source` at `position` of `destination` (of
// `capacity` bytes) and returns the new position. Capacity 0 only counts
// (nothing copied, position + length returned); when the bytes would not fit
// a non-zero capacity nothing is copied and 0 is returned.
long long qqbufadd(uint8_t* destination, long long capacity, long long position, const uint8_t* source,
                   long long length);

// Exchanges the first and third byte of each of `count` three-byte pixels.
void qqrgbswp(uint8_t* pixels, long long count);

}  // namespace plotlib
