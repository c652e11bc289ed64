#include "plotlib/raster/driver_state.h"

#include <cstdlib>
#include <new>

#include "plotlib/core/close_plot.h"

namespace plotlib {

namespace {

DriverState* newDriverState() {
    // Value-initialised: every pointer null, every count and switch 0, which
    // is the creation state apart from the few values set below.
    DriverState* ds = new (std::nothrow) DriverState{};
    if (ds == nullptr) {
        qqmsgbox("Not enough memory for windows output", "grvini");
        std::exit(0);
    }
    ds->screenOpen = false;
    ds->glMode = false;
    ds->directAccess = false;
    ds->clipSaved = false;
    ds->rasterPending = false;
    ds->drawTarget = 0;
    ds->blendOn = false;
    ds->smoothLines = false;
    ds->depthOn = false;
    ds->alphaRgba = false;
    ds->windowTable = nullptr;
    ds->pixelBits = nullptr;
    ds->pageBits = nullptr;
    ds->alphaBuffer = nullptr;
    ds->glRowBuffer = nullptr;
    ds->bitmapWindowCount = 0;
    ds->rasterCount = 0;
    ds->callbackByReference = true;
    for (void*& font : ds->bdfFonts) font = nullptr;
    return ds;
}

}  // namespace

DriverState* qqwstate(DriverState* driverState, int op) {
    if (op == 2) return driverState;  // the window table is the screen family's
    DriverState* ds = newDriverState();
    qqwdefs(*ds);
    return ds;
}

void qqwdefs(DriverState& ds) {
    ds.lightingOn = false;
    ds.charMapMode = 0;
    ds.depthTolerance = 0.001f;
    ds.movedWindow = 0;
    ds.alphaRule = 1;
    ds.transparentColour = -1;
    ds.alphaValue = 255;
    ds.projectionCallback = nullptr;
    ds.pieCallback = nullptr;
    ds.windowCallback = nullptr;
    ds.penWidth = 1;
    ds.lineCap = 2;
    ds.lineJoin = 2;
}

DriverState& ensureDriverState(LibraryState& state) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr) {
        ds = qqwstate(nullptr, 1);
        state.driverRecords[kDriverState] = ds;
    }
    return *ds;
}

void freeDriverState(DriverState* ds) {
    if (ds == nullptr) return;
    std::free(ds->pageBits);
    if (ds->alphaBuffer != ds->pageBits) std::free(ds->alphaBuffer);
    std::free(ds->depthBuffer);
    std::free(ds->glRowBuffer);
    delete ds;
}

}  // namespace plotlib
