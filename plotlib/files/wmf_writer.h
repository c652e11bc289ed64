// WMF and EMF writer (devices 221, 231): the library draws into a recording
// metafile context of the window layer, which writes the file.
#pragma once

#include <string>

#include "plotlib/core/state.h"

namespace plotlib {

// Opens the metafile: status 0, -1 no context, -2 no memory.
void qqwmfopn(LibraryState& state, int deviceCode, const char* fileName, int width, int height,
              int placeable, int resolution, int& status);
// Closes the metafile; the file stays on disk (a WMF with the placeable
// option is rewritten with the placeable header in front).
void qqwmfcls(LibraryState& state);
// Pen colour and width.
void qqwmfclr(LibraryState& state, int red, int green, int blue, int lineWidth);
// PathOp 2 line to, any other op move to (device units).
void qqwmflin(LibraryState& state, int x, int y, int op);
// Filled rectangle from (x, y) to (x + width, y + height) in the colour.
void qqwmfrct(LibraryState& state, int x, int y, int width, int height, int red, int green, int blue);
// Polygon: op 1 begins with room for x points, 9 fills and frees, any
// other op appends the point (x, y).
void qqwmfpol(LibraryState& state, int x, int y, int op);

// Internal: the 22-byte placeable header for a picture of width x height
// (resolution 1: 254 units per inch, else 1440), checksum included.
void qqwmfplh(int width, int height, int resolution, unsigned char header[22]);
// Internal: the temporary name of the placeable rewrite.
std::string qqwmftmp(const std::string& fileName);

}  // namespace plotlib
