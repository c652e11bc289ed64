// PLY output of the 3-D routines. Until it lands nothing is ever collected.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Mode 0 writes the collected triangles to the file, any other mode only
// frees the collection.
void qqplywrt(LibraryState& state, const char* fileName, const char* objectName, int mode, int& status);

}  // namespace plotlib
