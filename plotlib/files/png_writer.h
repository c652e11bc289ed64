// PNG writer: 8 bits per sample, true colour or indexed with a 256-entry
// palette, one IDAT chunk, no interlace, no filter.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plotlib/core/state.h"
#include "plotlib/files/raster_export.h"

namespace plotlib {

// Writes one PNG of the picture into `file`, or, when `memory` is not null,
// into that buffer of `capacity` bytes: then `status` returns the number of
// bytes written, or 0 when the buffer was too small. With `transparency` 1 a
// tRNS chunk makes palette entry 0 (indexed) or white (true colour)
// transparent. Status otherwise as ExportStatus.
void qqwrpng(LibraryState& state, std::FILE* file, uint8_t* memory, long long capacity, const ExportPicture& picture,
             int transparency, int& status);

// CRC-32 of `length` bytes (reflected polynomial 0xEDB88320, initial value
// and final complement all ones). The table is built on the first call and
// kept; length -1 frees it and returns 0.
uint32_t qqcrc32(const uint8_t* bytes, long long length);

}  // namespace plotlib
