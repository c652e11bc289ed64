// The default stroke font. Until the fonts exist, grvalf only makes the entry
// check.
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace plotlib {

void grvalf() { qqlevel(1, 3, "grvalf"); }

}  // namespace plotlib
