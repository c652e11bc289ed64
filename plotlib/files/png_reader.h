// PNG reader: every colour type and depth the standard allows, transparency,
// background and Adam7 interlace; into the read buffer (target 0) or drawn
// row by row on a device.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Status as ReaderStatus.
void qqrdpng(LibraryState& state, const char* fileName, int target, int clipWidth, int clipHeight, int x, int y,
             int& status);

// Bytes per complete pixel (the filters' distance) and bytes of a row of n
// pixels (without the filter byte).
int qqpngbpp(int colourType, int bitDepth);
long long qqpngrow(int colourType, int bitDepth, long long n);
// Undoes the filter of one row.
void qqpngflt(int filter, int distance, const uint8_t* previous, uint8_t* row, long long length);
// Pixels of an Adam7 pass along a side of `size` pixels.
int qqpngpas(int start, int step, int size);

}  // namespace plotlib
