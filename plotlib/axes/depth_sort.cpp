#include "plotlib/axes/depth_sort.h"

namespace plotlib {

void qqdepout(LibraryState&, int, int, int& status) { status = 0; }

}  // namespace plotlib
