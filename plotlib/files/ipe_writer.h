// IPE writer (device 802): an XML document for the Ipe drawing editor (file
// format 70010) with one page and one layer: stroked paths, filled paths
// and one LaTeX label per character. Coordinates are points, y upwards,
// written with one decimal. The document is UTF-8.
#pragma once

#include <cstddef>

#include "plotlib/core/state.h"

namespace plotlib {

// PathOp 1 header and buffer, 2 draw to, 3 move to, 6 and 9 flush keeping
// the last point (6 also sets the pen width to x), 999 flush, end the page
// and the document, free the buffer.
void qqipeop(LibraryState& state, double x, double y, int op);
// A colour as IPE text: three fractions separated by blanks, 0 and 1 as
// single digits, other components as c / 255 with three decimals. `text`
// holds `size` bytes (24 are always enough).
void qqipergb(int red, int green, int blue, char* text, std::size_t size);
// Flushes the path and keeps the colour for the next paths and texts.
void qqipeclr(LibraryState& state, int red, int green, int blue);
// A filled closed path over the rectangle (x1, y1)-(x2, y2) in IPE units,
// with its own colour.
void qqiperct(LibraryState& state, double x1, double y1, double x2, double y2, int red, int green, int blue);
// One character (internal code) as a label; x, y: the character's start on
// its baseline in page units (y downwards), converted here like the path
// points. Codes 127..186 go out as their accented letters, codes above 186
// as a blank; LaTeX specials are escaped.
void qqipetxt(LibraryState& state, int code, double x, double y);
// A filled and stroked closed polygon of n page points (origin added, y
// downwards) in the current IPE colour: the polygon element of the
// filled-area routine, which has checked that the points lie inside the
// clipping window.
void qqipeply(LibraryState& state, const double* xs, const double* ys, int n);

}  // namespace plotlib
