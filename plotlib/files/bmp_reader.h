// BMP reader: 1, 4, 8, 24 and 32 bits per pixel, RLE8 and RLE4, rows bottom
// first or (negative height) top first; into the read buffer (target 0) or
// drawn row by row on a device.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

// Status as ReaderStatus.
void qqrdbmp(LibraryState& state, const char* fileName, int target, int clipWidth, int clipHeight, int x, int y,
             int& status);

// The bytes of run-length data, read ahead 80 at a time.
struct BmpByteSource {
    std::FILE* file = nullptr;
    uint8_t buffer[80] = {};
    int fill = 0, position = 0;
};
// Next byte of compressed data, -1 at the end of the file.
int qqbmpbyt(BmpByteSource& source);

}  // namespace plotlib
