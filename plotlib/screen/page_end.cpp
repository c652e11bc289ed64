#include "plotlib/screen/page_end.h"

namespace plotlib {

void qqwendpg(LibraryState&, int) {}

// Returns at once when no window is open, which is always the case so far.
void qqwpump(LibraryState&) {}

}  // namespace plotlib
