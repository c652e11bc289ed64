#include "plotlib/files/pdf_writer.h"

namespace plotlib {

// Placeholders: the PDF writer is not part of this build yet. The open
// reports that no document could be made.
void qqpdfopn(LibraryState&, const char*, int, int, int, int, int& status) { status = -1; }
void qqpdfop(LibraryState&, double, double, int) {}
void qqpdfclr(LibraryState&, int, int, int, int) {}

}  // namespace plotlib
