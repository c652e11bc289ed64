// Windows fonts. Until they exist, winfnt only makes the entry check.
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace plotlib {

void winfnt(const char* /*name*/) { qqlevel(1, 3, "winfnt"); }

}  // namespace plotlib
