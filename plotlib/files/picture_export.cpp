// Picture files of the page. Until the PNG writer exists, rpng only makes the
// entry check and writes nothing.
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace plotlib {

void rpng(const char* /*name*/) { qqlevel(1, 3, "rpng"); }

}  // namespace plotlib
