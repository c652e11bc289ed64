#include "plotlib/text/truetype_fonts.h"

namespace plotlib {

// Nothing loads a TrueType font yet, so there is no state to free.
void qqttffre(LibraryState&) {}

}  // namespace plotlib
