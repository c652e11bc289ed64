// SVG writer (device 801): an SVG 1.0 document with stroke groups for the
// lines, rectangles and polygons with their own fill, and one text element
// per character inside font groups. Coordinates are SVG user units (device
// units, y downwards), written with two decimals.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// PathOp 1 header (x, y the page width and height), 2 draw to, 3 move to,
// 6 line width x (flush, close the open group), 9 flush keeping the last
// point, 999 flush, close the group, end the document and free the buffer.
void qqsvgop(LibraryState& state, double x, double y, int op);
// Group kind 0 closes the open group, 1 makes the stroke group the open
// one, 2 a font group for the current PostScript font. A group of the kind
// asked for that is already open stays open.
void qqsvggrp(LibraryState& state, int kind);
// Flushes the path, closes the open group and keeps the colour for the
// next group.
void qqsvgclr(LibraryState& state, int red, int green, int blue);
// A filled rectangle in device units with its own colour (no outline).
void qqsvgrct(LibraryState& state, double x, double y, double width, double height, int red, int green,
              int blue);
// One character (internal code) as a text element in the font group of the
// current PostScript font; x, y: the character's start on its baseline in
// page units (y downwards), converted here with the device scale. Codes
// 127..186 go out as their Latin-1 letters, codes above 186 as a blank.
void qqsvgtxt(LibraryState& state, int code, double x, double y);
// A filled polygon of n page points (origin added, y downwards) in the
// current SVG colour: the polygon element of the filled-area routine, which
// has checked that the points lie inside the clipping window.
void qqsvgply(LibraryState& state, const double* xs, const double* ys, int n);

}  // namespace plotlib
