// CGM writer (device 211). Until the writer lands these entry points do
// nothing; grvini refuses the device (warning 40).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// kind 1 metafile header and first picture; kind 2 next picture.
void qqcgmhdr(LibraryState& state, int kind);
// PathOp 0 allocate, 2 draw to, 3 move to, 9 flush keeping the last point,
// 999 flush and free; x, y in CGM units.
void qqcgmop(LibraryState& state, double x, double y, int op);

}  // namespace plotlib
