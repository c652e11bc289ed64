#include "plotlib/axes/zbuffer.h"

namespace plotlib {

void qqzbuf(LibraryState&, int, int& status) { status = 0; }

void qqoffbuf(LibraryState&, int) {}

}  // namespace plotlib
