// The z-buffer of the 3-D routines and the off-screen transparency buffer.
// The z-buffer draws into a pixel image with a depth per pixel: the device's
// own pixels on the screen window and the raster page, an image of the page
// on PostScript and PDF pages that image mode writes into the file at the
// end (white transparent).
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Mode 0 begins the z-buffer, 1 ends it, 2 clears its depths. status 0
// done, 1 refused (the warning is given here).
void qqzbuf(LibraryState& state, int mode, int& status);

// Stores the defaults of the z-buffer, the 3-D polygon outlines, the depth
// sort and the lighting (called by qqdefs at every grvini).
void qqzbfdefs(LibraryState& state);

}  // namespace plotlib
