// Pictures and plot files brought into the library: into a program's array
// (ldimg), onto the page (incfil) and the library's own TIFF files (wtiff).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Reads a picture of kind 3 (BMP), 4 (GIF), 8 (PNG) or 9/10 (TIFF) with its
// reader; other kinds give kReadSyntax.
void qqrdpic(LibraryState& state, int kind, const char* fileName, int target, int clipWidth, int clipHeight, int x,
             int y, int& status);

// Places a picture of `kind` (pictureWidth x pictureHeight pixels) in the
// box (device units, top-left corner x, y) through image mode; returns the
// reader's status after its warning.
int qqincfil(LibraryState& state, const char* fileName, int kind, int x, int y, int width, int height,
             int pictureWidth, int pictureHeight);

// The warning of a failed picture read under the routine's name: 36 (open),
// 53 (memory), 123 with the reader's kind of fault (a clipping window outside
// the picture only where the routine clips, as incfil does).
void pictureReadWarning(LibraryState& state, const char* routine, int status, bool clipping);

}  // namespace plotlib
