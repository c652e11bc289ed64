// WMF and EMF writer (devices 221, 231). Until the writer lands these entry
// points do nothing; grvini refuses the devices (warning 40).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Opens the metafile: status 0, -1 no context, -2 no memory.
void qqwmfopn(LibraryState& state, int deviceCode, const char* fileName, int width, int height,
              int placeable, int resolution, int& status);
// Closes the metafile; the file stays on disk.
void qqwmfcls(LibraryState& state);
// Pen colour and width.
void qqwmfclr(LibraryState& state, int red, int green, int blue, int lineWidth);
// PathOp 2 line to, any other op move to (device units).
void qqwmflin(LibraryState& state, int x, int y, int op);
// Polygon: op 1 begins with room for x points, 9 fills and frees, any
// other op appends the point (x, y).
void qqwmfpol(LibraryState& state, int x, int y, int op);

}  // namespace plotlib
