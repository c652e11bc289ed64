// Picture export of the raster page (TIFF, own bitmap, PNG, PPM, BMP, GIF).
// Until the writers land the export writes nothing; grvini refuses the
// raster devices that need it (warning 40).
#pragma once

#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

// Writes the page in format `format` (deviceCode - 600) into the open file;
// neither opens nor closes it.
void qqexprst(LibraryState& state, std::FILE* file, const char* fileName, int format);

}  // namespace plotlib
