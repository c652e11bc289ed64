#include "plotlib/files/ps_writer.h"

namespace plotlib {

// Placeholders: the PostScript writer is not part of this build yet.
void qqpshdr(LibraryState&, std::FILE*, int) {}
void qqpsop(LibraryState&, double, double, int) {}

}  // namespace plotlib
