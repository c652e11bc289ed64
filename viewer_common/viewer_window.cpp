/*
 * Sizes the window from the screen width alone; a 1920-pixel-wide screen gives a window 1200 by
 * 848 at x 715, and then the library is opened.
 */
#include "viewer_common/viewer_window.h"

#include <cmath>
#include <cstdint>

#include "plotlib/life/entries.h"

namespace viewer {

void open_page_window() {
    SETPAG(textDescriptor("DA4L"));
    std::int32_t nw = 0, nh = 0;
    GETSCR(nw, nh);
    const std::int32_t width = static_cast<std::int32_t>(nw / 1.6);
    const std::int32_t height = static_cast<std::int32_t>(nw / (1.6 * std::sqrt(2.0)));
    WINDOW(nw - width - 5, 24, width, height);
    FILMOD(textDescriptor("DELETE"));
    GRVINI();
}

}  // namespace viewer
