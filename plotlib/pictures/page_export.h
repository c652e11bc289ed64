// Export of the page as a picture file: the dispatcher behind the public
// export routines (rpng, rtiff, rppm, rbmp, rgif, expimg) and the raster
// devices' grvfin; it ends the pending polyline first.
#pragma once

#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

// Writes the page in format `format` (1 TIFF, 2 bitmap file, 4 PNG, 5 PPM,
// 6 BMP, 7 GIF, 8 PostScript image, 9 PDF image) into the open file; neither
// opens nor closes it. Failures are reported as warnings 36, 53 or 126;
// the result is 0 when the picture was written, else an errno for the failure
// (EIO for a file or compression error, ENOMEM), so that the caller drops the
// file.
int qqexprst(LibraryState& state, std::FILE* file, const char* fileName, int format);

}  // namespace plotlib
