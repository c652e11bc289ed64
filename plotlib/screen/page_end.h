// The screen driver's page end (the waits chosen by winmod and winkey), the
// next-page wait, the message pump used while drawing, the Close item, the
// saved images of external windows and their scroll offsets.
#pragma once

#include <string>

#include "platform/window/window.h"
#include "plotlib/core/state.h"

namespace plotlib {

struct DriverState;

// Wait modes of the page end (LibraryState::waitMode); outside the page end
// pageWaitMode is kPageWaitIdle (window_table.h).
enum PageWaitMode : uint8_t {
    kWaitFull = 0,
    kWaitNoErase = 1,
    kWaitNone = 2,
    kWaitNoHold = 3,
    kWaitDelay = 4,
    kWaitNoMb = 5,
};
// Keys that end the wait besides mouse button 2 (WindowTable::waitKey).
enum PageWaitKey : uint8_t { kKeyNone = 0, kKeyReturn = 1, kKeyEscape = 2 };

// End of the page; value = waitKey * 10 + waitMode, or delay * 10 + 4 for
// the DELA mode (delay in milliseconds).
void qqwendpg(LibraryState& state, int value);

// The title of the current window at the end of a page ended with `value`:
// "GRAVEX n" (or "GRAVEX GL n") and how to continue.
std::string pageEndTitle(const DriverState& driverState, int value);

// Lets the windows process their pending messages and refreshes them.
void qqwpump(LibraryState& state);

// Enables or greys the Close item of the current window's system menu.
void qqwmenu(DriverState& driverState, bool enable);

// The next-page wait: runs until mouse button 2 in the current window.
void qqwnxtpg(LibraryState& state);
// The screen driver's next-page wait in the current window (the window
// number is not used: the wait is the current window's).
void qqnxtpg(LibraryState& state, int window);

// WM_PAINT of a window: its slot's back buffer (OpenGL: back to front) and
// the saved images of the window.
void paintWindow(LibraryState& state, winlayer::HWND window);

// Continues a wait from the program's side (mouse button 2 up on the current
// window) when the current slot is open.
void qqwmb2(LibraryState& state);

// The image of an external window kept after its page ended (one entry of
// DriverState::bitmapWindows).
struct SavedWindowImage {
    winlayer::HWND window;
    winlayer::HDC memoryContext;
    winlayer::HBITMAP bitmap;
    int clientWidth, clientHeight;
    int bitmapWidth, bitmapHeight;
    bool scrollOn;
};

// Stores the image of slot (0..7) as a saved window image.
void qqwbmsav(DriverState& driverState, int slot);
// Releases every saved image of the window (all of them for a null window).
void qqwbmrel(DriverState& driverState, winlayer::HWND window);
// The saved image at position i of bitmapWindows, null for an empty entry.
SavedWindowImage* savedWindowImage(const DriverState& driverState, int i);

// Adds (direction 0) or subtracts (direction 1) the current window's scroll
// offsets to or from count points, in the external mode with a scrolling
// current slot.
void qqwscrof(DriverState& driverState, int* xs, int* ys, int count, int direction);
// The scroll offsets of a window that shows a bitmap of the given size.
void scrollOffsets(winlayer::HWND window, bool scrollOn, int bitmapWidth, int bitmapHeight,
                   int clientWidth, int clientHeight, int& dx, int& dy);

// How the last page-end, next-page or input loop of this thread ended.
enum class WaitEnd {
    None,         // no loop ran (no open window, or a mode without a wait)
    Quit,         // the window procedure (or a destroyed window) posted the quit message
    Idle,         // headless: nothing was queued, the user is taken to have continued
    DisplayLost,  // the display went away: every window is gone
};
WaitEnd lastWaitEnd();

// Runs the message loop until the quit message; the way it ended is kept for
// lastWaitEnd. Used by the page-end, next-page and cursor-input waits.
WaitEnd runMessageLoop();

}  // namespace plotlib
