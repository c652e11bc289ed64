// Straight lines between plot positions. Until the polyline pipeline exists,
// line only makes the entry check.
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace plotlib {

void line(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) { qqlevel(1, 3, "line"); }

}  // namespace plotlib
