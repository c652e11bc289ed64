#include "plotlib/screen/window_erase.h"

namespace plotlib {

void qqwerase(LibraryState&) {}

}  // namespace plotlib
