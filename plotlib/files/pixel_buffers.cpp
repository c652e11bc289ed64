/*
 * Two buffer helpers: qqbufadd appends with a bounds check, or only counts when the capacity is 0;
 * qqrgbswp swaps red and blue in place.
 */
#include "plotlib/files/pixel_buffers.h"

#include <cstring>
#include <utility>

namespace plotlib {

long long qqbufadd(uint8_t* destination, long long capacity, long long position, const uint8_t* source,
                   long long length) {
    // Capacity 0 is the sizing pass: the returned position adds up the total length needed.
    if (capacity == 0) return position + length;
    if (position < 0 || length < 0 || position + length > capacity) return 0;
    if (length > 0) std::memcpy(destination + position, source, static_cast<std::size_t>(length));
    return position + length;
}

void qqrgbswp(uint8_t* pixels, long long count) {
    // Every pixel is three bytes, so pixel i starts at byte 3 * i.
    for (long long i = 0; i < count; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
}

}  // namespace plotlib
