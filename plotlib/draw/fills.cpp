#include "plotlib/draw/fills.h"

namespace plotlib {

void qqfilrct(LibraryState&, double, double, double, double, ColourValue) {}

void qqselpat(LibraryState&, int) {}

}  // namespace plotlib
