#include "plotlib/files/cgm_writer.h"

namespace plotlib {

// Placeholders: the CGM writer is not part of this build yet.
void qqcgmhdr(LibraryState&, int) {}
void qqcgmop(LibraryState&, double, double, int) {}

}  // namespace plotlib
