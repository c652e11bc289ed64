// The window procedure of the plot windows (class "grvmain"): paints the
// windows from their back buffers, ends the page-end, next-page and input
// waits, and reacts to closing, moving, resizing and scrolling.
#pragma once

#include "platform/window/window.h"

namespace plotlib {

// Registered with the window class; finds the caller's LibraryState through
// qqthrst and makes the driver records when they are missing.
winlayer::LRESULT qqwproc(winlayer::HWND window, winlayer::UINT message, winlayer::WPARAM wParam,
                          winlayer::LPARAM lParam);

}  // namespace plotlib
