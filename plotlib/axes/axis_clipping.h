// Clipping to the axis window while curves and maps are drawn, the device
// side of it, and the visibility tests of image cells on maps.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// mode 0: clip to the axis window (or the circle of polar systems and round
// map frames); mode 1: back to the clipping rectangle saved by mode 0.
void qqclpwin(LibraryState& state, int mode);
// Tells a metafile, PostScript or PDF device the clipping rectangle (plot
// units); mode 0 sets it, 1 removes it.
void qqclpdev(LibraryState& state, int left, int top, int right, int bottom, int mode);
// 0 all n points (longitude, latitude) inside the visible hemisphere of the
// azimuthal projection, 1 all outside, 2 mixed or n = 0.
int qqazichk(LibraryState& state, const double* xs, const double* ys, int n);
// 0 no point outside the box, 1 all beyond the same edge, -1 otherwise.
int qqcelbox(const double* xs, const double* ys, int n, double xmin, double xmax, double ymin,
             double ymax);

}  // namespace plotlib
