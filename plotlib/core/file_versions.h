// The existing-file rule of filmod: whether a new plot or picture file may
// replace a file of its name, or which versioned name it takes instead.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Longest plot file name, without its terminator.
inline constexpr int kPlotFileNameMax = 256;

// The existing-file rule of filmod for `name` (a buffer of at least
// kPlotFileNameMax + 1 characters): 0 to go on, `name` possibly replaced by a
// versioned name; or the number of the warning to give (168 the file cannot
// be deleted, 169 it exists, 170 no free version), its text in errorText.
int qqfilver(LibraryState& state, char* name);

}  // namespace plotlib
