// Plot files drawn into a box of the page: the library's GRAMET metafiles
// and binary CGM files, redrawn as lines with their colours.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Box in device units, top-left corner (x, y). GRAMET: 0, -1 the file
// cannot be opened, -2 it ends before its end field. CGM: 0, -1, or -3 when
// it ends before END METAFILE (after warning 194).
int qqrdmeta(LibraryState& state, const char* fileName, double x, double y, double width, double height);
int qqrdmetb(LibraryState& state, const char* fileName, double x, double y, double width, double height);

}  // namespace plotlib
