/*
 * Reverses byte order in place for arrays of 16- and 32-bit words, as putLe16, putLe32 and the
 * writers need; 0x11223344 becomes 0x44332211.
 */
#include "plotlib/files/byte_order.h"

namespace plotlib {

void qqswap2(uint16_t* words, int count) {
    for (int i = 0; i < count; ++i) words[i] = static_cast<uint16_t>((words[i] >> 8) | (words[i] << 8));
}

void qqswap4(uint32_t* words, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        words[i] = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    }
}

}  // namespace plotlib
