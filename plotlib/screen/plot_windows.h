// The plot windows: size and place on the screen, creation, titles, back
// buffers, OpenGL contexts, switching, closing one or all, show and hide,
// icons.
#pragma once

#include "plotlib/screen/window_table.h"

namespace plotlib {

// Device codes of the screen driver.
constexpr int kDeviceXwin = 72;  // XWIN, XWI1; XWI2..XWI8 are 73..79
constexpr int kDeviceXwnd = 80;
constexpr int kDeviceGl = 81;

// Slot index 0..7 of a screen device code (0 for XWND and GL).
int windowIndexOf(int deviceCode);

// Opens the window of the device code and makes it current; gives its
// client size.
void qqwopnw(LibraryState& state, int deviceCode, int pageWidthDev, int pageHeightDev,
             int windowPlacement, int& x, int& y, int& width, int& height, int& clientWidth,
             int& clientHeight);

// Display size.
void qqwscrn(int& width, int& height);
// Frame width and height and caption height of a window.
void qqwframe(LibraryState& state, int& frameX, int& frameY, int& caption);
// Shrinks a size given by the program so the outer window fits the screen.
void qqwclamp(LibraryState& state, int& width, int& height);
// Default client size of the device's window for a page in device units.
void qqwsize(LibraryState& state, int deviceCode, int pageWidthDev, int pageHeightDev, int& width,
             int& height);
// Default outer position of the device's window.
void qqwpos(LibraryState& state, int deviceCode, int width, int height, int& x, int& y);

// Creates and shows the window of a slot (client size width x height, outer
// position x, y); the back buffer is made while it is created.
void qqwcreat(LibraryState& state, int slot, int x, int y, int width, int height);
// Pixel format and OpenGL context of a slot; false when any step fails.
bool qqwglctx(LibraryState& state, int width, int height, int slot);
// Releases the OpenGL context of a slot.
void qqwglrel(LibraryState& state, int slot);
// Releases the window objects of a slot that is opened again.
void qqwrelsl(LibraryState& state, int slot);
// Sets the idle title (idle != 0) or the working title of a window.
void qqwtitle(LibraryState& state, winlayer::HWND window, int slot, int idle);
// Back buffer of the current slot (run while the window is created).
void qqwmkbuf(LibraryState& state, winlayer::HWND window);

// Makes window n (1..8) current.
void qqwsel(LibraryState& state, int n);
// open = 1 for n = 0; for n = 1..8, 1 when slot n is open and not kept.
void qqwisopn(LibraryState& state, int n, int& open);
// Shows (hide 0) or hides window n.
void qqwshow(LibraryState& state, int n, int hide);
// Closes window n (1..8).
void qqwclose(LibraryState& state, int n);
// Closes all windows and releases the shared objects.
void qqwclsal(DriverState& driverState);
// Clears waiting and closes all windows of the calling thread.
void qqwquit();
// Releases all windows, the WindowTable and the DriverState of the state.
void qqwfree(LibraryState& state);
// Sets the current window's title and keeps it as the program title.
void qqwsettl(LibraryState& state, const char* text);
// Loads an icon file as the class icon of the current window; error 1 when
// it cannot be loaded.
void qqwicon(LibraryState& state, const char* fileName, int& error);

}  // namespace plotlib
