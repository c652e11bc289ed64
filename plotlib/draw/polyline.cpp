#include "plotlib/draw/polyline.h"

namespace plotlib {

// No point is ever buffered before the pipeline exists: nothing to hand on.
void qqflush(LibraryState&) {}

void qqmove(LibraryState&, double, double) {}

}  // namespace plotlib
