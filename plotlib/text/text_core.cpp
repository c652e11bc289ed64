// Texts. Until the text core exists, messag and height only make the entry
// check.
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace plotlib {

void messag(const char* /*text*/, int /*x*/, int /*y*/) { qqlevel(1, 3, "messag"); }

void height(int /*n*/) { qqlevel(1, 3, "height"); }

}  // namespace plotlib
