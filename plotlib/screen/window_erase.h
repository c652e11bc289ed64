// Erasing the screen window: the back buffer (and, with direct pixel access
// on, its copy) filled with colour 0; the GL device clears its colour buffer.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Fills the window with colour 0.
void qqwerase(LibraryState& state);

}  // namespace plotlib
