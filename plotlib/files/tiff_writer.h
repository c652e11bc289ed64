// TIFF writer: little-endian, uncompressed, one strip per row; palette, RGB
// or black and white pictures.
#pragma once

#include <cstdio>

#include "plotlib/core/state.h"
#include "plotlib/files/raster_export.h"

namespace plotlib {

// `resolution` per `resolutionUnit` (2 inch); `backgroundMode` 2 (white page)
// makes exactly white pixels the white ones of a black-and-white picture.
void qqwrtiff(LibraryState& state, std::FILE* file, const ExportPicture& picture, int resolution,
              int resolutionUnit, int backgroundMode, int& status);

}  // namespace plotlib
