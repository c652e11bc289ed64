// Line colours. Until the colour names and tables exist, color only makes the
// entry check, so a call at the wrong level is still reported.
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace plotlib {

void color(const char* /*keyword*/) { qqlevel(1, 3, "color"); }

}  // namespace plotlib
