// PostScript and EPS writer (devices POST 501, PSCL 502, EPS 503, PS 504).
// The header and prologue are written straight to the file, one line each;
// the body goes through the record buffer (qqtxtbuf), lines of at most 80
// characters broken at blanks. Body units are 1/20 mm; the prologue's
// procedures are the output language every PostScript fragment uses:
//   X Y u / X Y d / p          path start, line to, stroke
//   R G B f                    colour (components 0..255)
//   X1 Y1 X2 Y2 R G B e        filled rectangle
//   ... eofill                 filled polygon of a u/d path
//   W cm setlinewidth          line width
//   X1 Y1 X2 Y2 clp, initclip  clipping rectangle
//   (Name-German) H font       font, re-encoded with GermanVec ReEncodeSmall
//   (Name-German) H W font2    font of different height and width
//   I X Y A c                  one character code I at X, Y, angle A
//   X1 Y1 X2 Y2 X3 Y3 tri      filled triangle
#pragma once

#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

// mode 0: header, prologue, page set-up and the path buffer (psPath stays
// null when it cannot be allocated); mode 1: the path flushed and freed,
// page end and trailer.
void qqpshdr(LibraryState& state, std::FILE* file, int mode);
// PathOp 0 allocate, 2 draw to, 3 move to, 9 flush keeping the last point,
// 999 flush and free; x, y in PostScript units, rounded here. Paths go out
// in batches of at most 100 points, each starting at the previous one's
// last point; a path of two equal points is written as a dot 4 units wide.
void qqpsop(LibraryState& state, double x, double y, int op);

}  // namespace plotlib
