// PostScript and EPS writer (devices 501..504). Until the writer lands these
// entry points do nothing; grvini refuses the devices (warning 40).
#pragma once

#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

// mode 0: header, prologue, page set-up and the path buffer; mode 1: the
// path flushed and freed, page end and trailer.
void qqpshdr(LibraryState& state, std::FILE* file, int mode);
// PathOp 0 allocate, 2 draw to, 3 move to, 9 flush keeping the last point,
// 999 flush and free; x, y in PostScript units.
void qqpsop(LibraryState& state, double x, double y, int op);

}  // namespace plotlib
