#include "plotlib/axes/zbuffer.h"

#include "plotlib/draw/polyline.h"

namespace plotlib {

void qqzbuf(LibraryState&, int, int& status) { status = 0; }

void qqoffbuf(LibraryState& state, int mode) {
    if (mode == 1) {
        if (state.offscreenDepth > 0) {
            ++state.offscreenDepth;
            return;
        }
        qqflush(state);
        // The driver's transparency buffer is opened here once the screen
        // family's depth and transparency routines exist; until then the
        // drawing goes to the page itself.
        state.offscreenDevice = 0;
        if (state.deviceCode <= 100) {
            state.offscreenDevice = state.deviceCode;
            state.deviceCode = 601;
        }
        state.offscreenDepth = 1;
    } else if (mode == 2) {
        if (state.offscreenDepth > 1) {
            --state.offscreenDepth;
            return;
        }
        if (state.offscreenDepth != 1) return;
        qqflush(state);
        state.offscreenDepth = 0;
        if (state.offscreenDevice != 0) state.deviceCode = state.offscreenDevice;
        state.offscreenDevice = 0;
    }
}

}  // namespace plotlib
