// Byte order of the binary picture and metafile fields: the writers keep the
// fields in machine words and swap them before writing when the file's order
// differs from the machine's.
#pragma once

#include <cstdint>
#include <cstring>

namespace plotlib {

// Reverses the two bytes of each of `count` 16-bit words in place.
void qqswap2(uint16_t* words, int count);
// Reverses the four bytes of each of `count` 32-bit words in place.
void qqswap4(uint32_t* words, int count);

// Stores a little-endian field: the machine word, swapped when `swapBytes` is
// 0 (the machine stores the high byte first).
inline void putLe16(uint8_t* destination, uint16_t value, uint8_t swapBytes) {
    if (swapBytes == 0) qqswap2(&value, 1);
    std::memcpy(destination, &value, 2);
}
inline void putLe32(uint8_t* destination, uint32_t value, uint8_t swapBytes) {
    if (swapBytes == 0) qqswap4(&value, 1);
    std::memcpy(destination, &value, 4);
}

}  // namespace plotlib
