// Stroke fonts. Until the fonts exist, simplx only makes the entry check.
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace plotlib {

void simplx() { qqlevel(1, 3, "simplx"); }

}  // namespace plotlib
