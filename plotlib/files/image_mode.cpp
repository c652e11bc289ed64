// Image mode: direct pixel access to the page. Until it exists, imgfin only
// makes the entry check (image mode is never on).
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace plotlib {

void imgfin() { qqlevel(1, 3, "imgfin"); }

}  // namespace plotlib
