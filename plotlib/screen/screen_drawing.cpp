#include "plotlib/screen/screen_drawing.h"

namespace plotlib {

// Placeholders: the screen driver is not part of this build yet.
void qqwclr(LibraryState&, ColourValue) {}
void qqwvlt(LibraryState&, int, const int32_t*) {}
void qqwline(LibraryState&, int, int, int) {}
void qqwglseg(LibraryState&, double, double, double, double) {}

}  // namespace plotlib
