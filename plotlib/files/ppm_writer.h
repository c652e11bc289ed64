// PPM writer: binary P6, red, green, blue, top row first.
#pragma once

#include <cstdio>

#include "plotlib/core/state.h"
#include "plotlib/files/raster_export.h"

namespace plotlib {

void qqwrppm(LibraryState& state, std::FILE* file, const ExportPicture& picture, int& status);

}  // namespace plotlib
