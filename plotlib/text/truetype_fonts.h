// TrueType fonts. Until they exist no TrueType state is ever made.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Frees the TrueType font state (end of a plot).
void qqttffre(LibraryState& state);

}  // namespace plotlib
