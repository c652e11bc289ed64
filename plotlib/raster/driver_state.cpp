/*
 * Makes, resets and frees the single DriverState of a LibraryState. qqwstate builds a record (or
 * takes the given one for op 2), gets its window table through the hooks the screen driver
 * registered, then applies qqwdefs. ensureDriverState does this on first use, and a cleanup
 * registered during static initialisation frees the record at the record end.
 */
#include "plotlib/raster/driver_state.h"

#include <cstdlib>
#include <new>

#include "plotlib/core/warnings.h"

namespace plotlib {

namespace {

// Copied whole by registerWindowTableHooks, so a later registration replaces every hook; all start
// null.
WindowTableHooks windowTableHooks = {};

// Without memory for its records the screen driver cannot go on; the
// program stops with a failure status.
[[noreturn]] void no_driver_memory() {
    qqmsgbox("Not enough memory for windows output", "grvini");
    std::exit(1);
}

DriverState* newDriverState() {
    // Value-initialised: every pointer null, every count and switch 0, which
    // is the creation state apart from the few values set below.
    DriverState* ds = new (std::nothrow) DriverState{};
    // no_driver_memory never returns, so the assignments below never see null.
    if (ds == nullptr) no_driver_memory();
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
    // The one creation value here that is not zero or null.
    ds->callbackByReference = true;
    for (void*& font : ds->bdfFonts) font = nullptr;
    return ds;
}

}  // namespace

bool registerWindowTableHooks(const WindowTableHooks& hooks) {
    windowTableHooks = hooks;
    return true;
}

DriverState* qqwstate(DriverState* driverState, int op) {
    // Any op other than 2 makes a new record; op 2 with a null record returns null.
    DriverState* ds = op == 2 ? driverState : newDriverState();
    if (ds == nullptr) return nullptr;
    if ((op == 0 || op == 2) && ds->windowTable == nullptr) {
        if (windowTableHooks.make != nullptr) ds->windowTable = windowTableHooks.make();
        // With no make hook registered, op 0 or 2 ends the program here, as when memory runs out.
        if (ds->windowTable == nullptr) no_driver_memory();
    }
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
    if (ds.windowTable != nullptr && windowTableHooks.setDefaults != nullptr)
        windowTableHooks.setDefaults(*ds.windowTable);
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
    if (windowTableHooks.release != nullptr) windowTableHooks.release(*ds);
    std::free(ds->pageBits);
    // The transparency buffer may be the page's own block; the comparison keeps it from being
    // freed twice.
    if (ds->alphaBuffer != ds->pageBits) std::free(ds->alphaBuffer);
    std::free(ds->depthBuffer);
    std::free(ds->glRowBuffer);
    delete ds;
}

namespace {

// Registered with the record's end (core/state.h).
void free_driver_state_at_record_end(LibraryState& state) {
    freeDriverState(driverStateOf(state));
    // Cleared so driverStateOf reports null and a later ensureDriverState makes a fresh record.
    state.driverRecords[kDriverState] = nullptr;
}
[[maybe_unused]] const bool free_driver_state_registered =
    registerRecordCleanup(RecordCleanup::DriverState, free_driver_state_at_record_end);

}  // namespace

}  // namespace plotlib
