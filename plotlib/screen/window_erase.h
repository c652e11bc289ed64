// Erasing the screen window. Until the screen driver lands there is no
// window to erase.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Fills the window with colour 0.
void qqwerase(LibraryState& state);

}  // namespace plotlib
