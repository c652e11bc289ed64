// The picture of the page as a one-page PostScript or PDF document: an RGB
// image scaled to fit the page, turned by 90 degrees when wider than high.
#pragma once

#include <cstdio>

#include "plotlib/core/state.h"
#include "plotlib/files/raster_export.h"

namespace plotlib {

// Status as ExportStatus.
void qqwrpsi(LibraryState& state, std::FILE* file, const ExportPicture& picture, int& status);
void qqwrpdfi(LibraryState& state, std::FILE* file, const ExportPicture& picture, int& status);

}  // namespace plotlib
