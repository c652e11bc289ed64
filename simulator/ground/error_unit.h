// The unit that receives error texts: the screen in screen mode, otherwise the
// protocol. Every reporting routine sets it right before its report.
#pragma once

#include "simulator/ground/cb.h"

namespace sim {

inline void set_error_unit() { CB.IUERR = CB.DIALOG ? CB.IUSCR : CB.IUPROT; }

}  // namespace sim
