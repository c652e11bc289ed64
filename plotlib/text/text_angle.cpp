// The angle of texts. Until the text core exists, angle only makes the entry
// check.
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace plotlib {

void angle(int /*degrees*/) { qqlvany("angle"); }

}  // namespace plotlib
