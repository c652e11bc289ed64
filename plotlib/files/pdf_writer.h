// PDF writer (device 511). Until the writer lands these entry points do
// nothing; grvini refuses the device (warning 40).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Opens the document: status 0, -1 the file cannot be opened, -2 no memory.
void qqpdfopn(LibraryState& state, const char* fileName, int width, int height, int pdfMode,
              int rotate, int& status);
// The PDF writer's own operation codes (1 finish, 2 line to, 3 move to,
// 6 line width, ...); x, y in points.
void qqpdfop(LibraryState& state, double x, double y, int operation);
// Colour 0..255 per component; mode 0 stroke, 1 fill.
void qqpdfclr(LibraryState& state, int red, int green, int blue, int mode);

}  // namespace plotlib
