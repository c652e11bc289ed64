#include "plotlib/draw/offscreen_buffer.h"

#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/screen/transparency.h"

namespace plotlib {

void qqoffbuf(LibraryState& state, int mode) {
    if (mode != 1 && mode != 2) return;
    if (mode == 1 && state.offscreenDepth > 0) {
        ++state.offscreenDepth;
        return;
    }
    if (mode == 2 && state.offscreenDepth > 1) {
        --state.offscreenDepth;
        return;
    }
    qqflush(state);
    // With the z-buffer the pixels are its image already: only blending is
    // switched.
    const int code = (mode == 1 ? 1 : 2) + (state.zBufferActive == 1 ? 2 : 0);
    int error = 0;
    qqwalpha(state, code, error);
    if (mode == 1) {
        if (error != 0) {
            qqwarn(state, 53);
            return;
        }
        state.offscreenDepth = 1;
        state.offscreenDevice = state.deviceCode;
        if (state.deviceCode <= 100 && state.zBufferActive != 1) state.deviceCode = 601;
        return;
    }
    // The driver has closed its buffer even when blending it failed, so the
    // device goes back in any case.
    if (error != 0) qqwarn(state, 53);
    if (state.offscreenDepth == 1) {
        state.offscreenDepth = 0;
        state.deviceCode = state.offscreenDevice;
    }
}

}  // namespace plotlib
