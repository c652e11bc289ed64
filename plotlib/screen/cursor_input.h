// Cursor input in the current plot window: clicked points, a traced curve,
// one click, a key or button with the cursor position, a rubber-band
// rectangle or line, and a polygon of rubber-band segments. Each runs a
// message loop in the caller's thread until the window procedure ends it;
// positions are window pixels plus the scroll offsets of a scrolling
// external window. Rubber bands are inverted on the window itself, so the
// picture is as before once they are removed.
//
// Without an open current window, or when nothing ends the loop (headless
// with no queued input), the loops give count 0, key -1 and positions -1.
#pragma once

#include "platform/window/window.h"
#include "plotlib/core/state.h"

namespace plotlib {

// Cursor shapes of normalCursor and inputCursor.
enum CursorShapeCode { kCursorCross = 1, kCursorArrow = 2, kCursorUpArrow = 3 };

// Mode 1: each left click appends its position until mouse button 2.
void qqwcurin(LibraryState& state, int* xs, int* ys, int max, int& count, int& overflow);
// Mode 2: left button down starts, every mouse move appends, button up ends.
void qqwcurtr(LibraryState& state, int* xs, int* ys, int max, int& count, int& overflow);
// Mode 3: the position of one left click.
void qqwcurpt(LibraryState& state, int& x, int& y);
// Mode 4 by op: 0 moves the cursor to (x, y) and waits for a key or button;
// 1 only moves the cursor; 3 gives the cursor position and the last key; 4
// the last key (mouse buttons as 0); other ops wait without moving it.
void qqwcurky(LibraryState& state, int& x, int& y, int& key, int op);
// Mode 5: a rubber-band rectangle; mode 6: a rubber-band line.
void qqwcurrc(LibraryState& state, int& x1, int& y1, int& x2, int& y2);
void qqwcurln(LibraryState& state, int& x1, int& y1, int& x2, int& y2);
// Mode 7: a polygon of rubber-band segments until mouse button 2.
void qqwcurpg(LibraryState& state, int* xs, int* ys, int max, int& count, int& overflow);

// Inverts a line, or the outline of the rectangle between the two corners
// (both included), on the window itself; doing it twice restores the window.
void qqwxor(winlayer::HWND window, int x1, int y1, int x2, int y2, bool line);
// Sets the cursor to shape 1, 2 or 3.
void qqwcurs(int shape);

// The window procedure's part while an input mode runs (current window
// only): mouse move, left button down and up at (x, y), and mouse button 2.
void cursorInputMouse(LibraryState& state, winlayer::UINT message, int x, int y);
void cursorInputButton2(LibraryState& state);
// Ends the running input: the quit message and the normal cursor again.
void cursorInputEnd(LibraryState& state);

}  // namespace plotlib
