#include "plotlib/files/wmf_writer.h"

namespace plotlib {

// Placeholders: the metafile writer is not part of this build yet. The
// open reports that no metafile context could be made.
void qqwmfopn(LibraryState&, int, const char*, int, int, int, int, int& status) { status = -1; }
void qqwmfcls(LibraryState&) {}
void qqwmfclr(LibraryState&, int, int, int, int) {}
void qqwmflin(LibraryState&, int, int, int) {}
void qqwmfpol(LibraryState&, int, int, int) {}

}  // namespace plotlib
