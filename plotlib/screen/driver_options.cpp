#include "plotlib/screen/driver_options.h"

namespace plotlib {

int qqwopt(LibraryState&, int, int, int set) { return set == 0 ? -1 : 0; }

}  // namespace plotlib
