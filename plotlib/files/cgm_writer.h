// CGM writer (device 211): a binary Computer Graphics Metafile, one picture
// of polylines in direct colour, written through the record buffer in
// 80-byte blocks. 16-bit words go out big-endian.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// kind 1: metafile header and the first picture; kind 2: END PICTURE and
// the next picture. Every kind writes the picture header and allocates the
// path buffer.
void qqcgmhdr(LibraryState& state, int kind);
// One string parameter in the long form: header word (written by the
// caller), length word, length byte (255 and a 16-bit length for strings
// over 254 characters), the characters, a pad byte to the word boundary.
void qqcgmstr(LibraryState& state, const char* text);
// PathOp 0 allocate, 2 draw to, 3 move to, 9 flush keeping the last point,
// 999 flush and free; x, y in CGM units.
void qqcgmop(LibraryState& state, double x, double y, int op);

}  // namespace plotlib
