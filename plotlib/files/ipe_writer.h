// IPE writer (device 802). Until the writer lands these entry points do
// nothing; grvini refuses the device (warning 40).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// PathOp 1 header, 2 draw to, 3 move to, 6 and 9 flush keeping the last
// point, 999 end and free.
void qqipeop(LibraryState& state, double x, double y, int op);
// Stroke colour.
void qqipeclr(LibraryState& state, int red, int green, int blue);

}  // namespace plotlib
