// BMP writer: 8-bit palette or 24-bit rows, bottom row first, rows padded to
// four bytes, no compression.
#pragma once

#include <cstdio>

#include "plotlib/core/state.h"
#include "plotlib/files/raster_export.h"

namespace plotlib {

// `resolution` in pixels per metre.
void qqwrbmp(LibraryState& state, std::FILE* file, const ExportPicture& picture, int resolution, int& status);

}  // namespace plotlib
