// The plot window of both viewers: a DA4L page shown in a window 1/1.6 of the
// screen wide with the page's proportions, 5 pixels from the right screen
// edge and 24 from the top.
#pragma once

namespace viewer {

// Places the window on the screen GETSCR reports (existing files of the
// device are replaced) and opens the library: SETPAG, GETSCR, WINDOW,
// FILMOD, GRVINI. The device (METAFL) is chosen before.
void open_page_window();

}  // namespace viewer
