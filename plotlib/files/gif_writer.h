// GIF writer: GIF87a (GIF89a with a transparent colour), one 256-entry global
// colour table, LZW codes of 9..12 bits in sub-blocks of up to 255 bytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plotlib/core/state.h"
#include "plotlib/files/raster_export.h"

namespace plotlib {

// The low byte of `backgroundColour` is the background index and, with
// `transparency` 1, the transparent one.
void qqwrgif(LibraryState& state, std::FILE* file, const ExportPicture& picture, int backgroundColour,
             int transparency, int& status);

// Packs `code` of `bits` bits, least significant bit first, into the sub-block
// `block` (room for 256 bytes) of `length` complete bytes, of which the next
// one holds `bitPosition` bits already. A full block of 255 bytes is written
// with its length byte and the remainder kept. bits -1 writes what is left
// (the partial byte included) and returns 0. Returns the block's new length;
// `failed` is set when the file reports an error.
int qqgiflzw(int code, int bits, int& bitPosition, uint8_t* block, int length, std::FILE* file, bool& failed);

}  // namespace plotlib
