// Screen drawing: current colour, palette, polyline buffer and the OpenGL
// line. Until the screen driver lands these entry points do nothing; grvini
// refuses the screen devices (warning 40).
#pragma once

#include <cstdint>

#include "plotlib/core/state.h"

namespace plotlib {

// Current colour and pen of the screen.
void qqwclr(LibraryState& state, ColourValue colour);
// Loads a 256-entry colour table (0x00RRGGBB) of the given kind.
void qqwvlt(LibraryState& state, int kind, const int32_t* table);
// Screen polyline buffer: op 2 draws to (x, y), 3 moves, 999 ends.
void qqwline(LibraryState& state, int x, int y, int op);
// One line of the OpenGL device in pixel coordinates.
void qqwglseg(LibraryState& state, double x1, double y1, double x2, double y2);

}  // namespace plotlib
