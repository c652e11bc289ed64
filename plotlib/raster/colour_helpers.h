// Small colour helpers shared by the screen driver and the raster page:
// nearest table entry, ordering of three values, the transparency buffer's
// bounding box, unpacking of a ColourValue, black/white exchange and the
// mapping of the library's extended character codes.
#pragma once

#include <cstdint>

#include "plotlib/core/state.h"

namespace plotlib {

struct DriverState;

// Index of the colour table entry nearest to (red, green, blue); only the
// entries in use (9, 16 or 256 by driverTableKind) are looked at.
int qqwnear(const DriverState& ds, int red, int green, int blue);

// Indices of the smallest, middle and largest of three values.
void qqsort3i(const int v[3], int& lo, int& mid, int& hi);
void qqsort3d(const double v[3], int& lo, int& mid, int& hi);

// Bounding box of the transparency buffer's pixels with a non-zero alpha
// byte; none: pixelWidth, pixelHeight, -1, -1.
void qqalfbox(const DriverState& ds, int& x1, int& y1, int& x2, int& y2);

// Red, green and blue of a ColourValue: an explicit colour's bytes, or the
// table entry of an index (its low byte).
void qqclrunp(const DriverState& ds, ColourValue colour, int& red, int& green, int& blue);

// Pure white becomes black and pure black white; other pixels stay.
void qqbwswap(uint8_t pixel[3]);

// Character code for a Windows font (mode 1) or a bitmap font (Unicode,
// other modes) of a library character code; keep != 0 keeps the code.
int qqchrmap(int code, int keep, int mode);

}  // namespace plotlib
