#include "plotlib/screen/window_table.h"

namespace plotlib {

// No window exists: the client area is the size asked for, no colour depth.
void qqwopen(LibraryState&, int, int, int, int, int&, int&, int& windowWidth, int& windowHeight,
             int& depth, int& clientWidth, int& clientHeight, int) {
    depth = 0;
    clientWidth = windowWidth;
    clientHeight = windowHeight;
}

// No display is known without the driver: every size is 0.
void qqwscrsz(LibraryState&, int& width, int& height, int& depth, int) {
    width = 0;
    height = 0;
    depth = 0;
}

// No callback can be set before the driver exists.
void qqcbwinc(LibraryState&) {}

}  // namespace plotlib
