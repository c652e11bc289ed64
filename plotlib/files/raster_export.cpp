#include "plotlib/files/raster_export.h"

namespace plotlib {

// Placeholder: the picture writers are not part of this build yet.
void qqexprst(LibraryState&, std::FILE*, const char*, int) {}

}  // namespace plotlib
