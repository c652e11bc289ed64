#include "plotlib/axes/ply_output.h"

namespace plotlib {

void qqplywrt(LibraryState&, const char*, const char*, int, int& status) { status = 0; }

}  // namespace plotlib
