#include "plotlib/files/svg_writer.h"

namespace plotlib {

// Placeholders: the SVG writer is not part of this build yet.
void qqsvgop(LibraryState&, double, double, int) {}
void qqsvgclr(LibraryState&, int, int, int) {}

}  // namespace plotlib
