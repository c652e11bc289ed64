// The plot formats that the device layer writes itself: the GRAMET metafile
// (201), HPGL plotter files (401..405) and Java applet source (701), and the
// record buffer through which GRAMET, HPGL, CGM and PostScript output goes.
//
// A text record is the buffer's bytes and a newline, so no line of a GRAMET,
// HPGL or PostScript file holds more than recordLength (80) characters; CGM
// goes out in binary blocks of exactly recordLength bytes.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// ---- record buffer ----

// Appends `length` bytes to the record buffer. Text formats: a record that
// would overflow is written first; more than recordLength bytes at once give
// warning 176 and append nothing. CGM (211): full 80-byte blocks go out as
// they fill.
void qqsbuf(LibraryState& state, const char* bytes, int length);

// Appends text broken into lines at blanks (PostScript); length -1 writes
// the waiting record. A word longer than a record goes out as a record of
// its own, unbroken.
void qqtxtbuf(LibraryState& state, const char* text, int length);

// Writes what waits in the record buffer at the end of the file: CGM padded
// with blanks to a full block, text formats as a last line.
void qqbufend(LibraryState& state);

// ---- GRAMET metafile ----

// First line: the page size in centimetres, "%10.1f%10.1f\n".
void qqmethdr(LibraryState& state, double widthCm, double heightCm);
// Colour records for index c (0 counts as 256).
void qqmetclr(LibraryState& state, int index);
// A point in units of the page's long side, y upward; op 2 draw, else move.
void qqmetpnt(LibraryState& state, double x, double y, int op);
// The end record " 9.0000000"; the last operation is forgotten.
void qqmetend(LibraryState& state);

// ---- HPGL ----

// " SP1;\n" when the plot opens.
void qqhpghdr(LibraryState& state);
// Pen change "SP<index>;".
void qqhpgpen(LibraryState& state, int index);
// "PD<x>,<y>;" for op 2, "PU<x>,<y>;" for any other op (plotter units).
void qqhpgpnt(LibraryState& state, int x, int y, int op);
// "PU0,0;" at the end of the plot.
void qqhpgend(LibraryState& state);

// ---- Java applet source ----

// The header down to "public void paint(Graphics g) {"; the class name is
// the plot file name without directories, cut at its first ".".
void qqjavhdr(LibraryState& state);
// "  g.setColor (new Color (r,g,b));".
void qqjavclr(LibraryState& state, int red, int green, int blue);
// op 2: "  g.drawLine (...)" from the last point; every op remembers the point.
void qqjavlin(LibraryState& state, int x, int y, int op);
// "  g.clearRect (0,0,<windowWidth>,<windowHeight>);" (erase).
void qqjavers(LibraryState& state);
// "  }\n}\n" at the end of the plot.
void qqjavend(LibraryState& state);

// Class name of the Java source for a plot file name: after the last "\",
// "/" or ":", at most 60 characters, cut at the first ".". `out` holds 61.
void qqjavcls(const char* fileName, char* out);

}  // namespace plotlib
