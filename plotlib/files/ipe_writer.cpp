#include "plotlib/files/ipe_writer.h"

namespace plotlib {

// Placeholders: the IPE writer is not part of this build yet.
void qqipeop(LibraryState&, double, double, int) {}
void qqipeclr(LibraryState&, int, int, int) {}

}  // namespace plotlib
