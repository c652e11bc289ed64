// Line styles and widths and the predefined colour tables. Until they exist,
// myline, linwid and setvlt only make the entry check.
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"

namespace plotlib {

void myline(const int* /*lengths*/, int /*n*/) { qqlvany("myline"); }

void linwid(int /*n*/) { qqlevel(1, 3, "linwid"); }

void setvlt(const char* /*keyword*/) { qqlevel(1, 3, "setvlt"); }

}  // namespace plotlib
