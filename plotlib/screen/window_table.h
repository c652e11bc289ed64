// The screen driver's opening, screen size query and window callback. Until
// the screen driver lands no window is opened: grvini refuses the screen
// devices (warning 40), so these entry points are not reached by a plot.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// Opens the screen device for a plot: page size in page units, window
// placement and the window position and size (in and out); gives the bits
// per pixel and the client size in pixels.
void qqwopen(LibraryState& state, int deviceCode, int pageWidthDev, int pageHeightDev,
             int windowPlacement, int& windowX, int& windowY, int& windowWidth, int& windowHeight,
             int& depth, int& clientWidth, int& clientHeight, int backgroundCode);

// Mode 1 the client size of the current window, 2 its screen position, any
// other mode the display size and depth.
void qqwscrsz(LibraryState& state, int& width, int& height, int& depth, int mode);

// Calls the user's window callback after a page end when a window was moved.
void qqcbwinc(LibraryState& state);

}  // namespace plotlib
