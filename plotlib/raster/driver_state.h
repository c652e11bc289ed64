// The drawing record shared by the screen driver and the raster page. One
// record hangs off each LibraryState (driverRecords[kDriverState]); it is
// made on first use and lives until the program ends. The screen driver's
// window table is a record of its own that the screen family defines.
#pragma once

#include <cstdint>

#include "plotlib/core/state.h"

namespace plotlib {

struct WindowTable;  // the screen driver's windows (screen family)

// User callbacks. The projection callback gets the addresses of the two
// coordinates; the pie and window callbacks get their arguments by address
// or by value as callbackByReference says, so they are kept untyped and
// cast at the call.
using ProjectionCallback = void (*)(double*, double*);
using UserCallback = void (*)();

constexpr int kRasterPoints = 100;  // points of the raster polyline buffer
constexpr int kBdfFontSlots = 12;   // cached bitmap fonts

// Nearest table entries found for colours of whole bytes, valid for the
// table (and the part of it in use) they were found in, which is kept
// beside them; qqwnear compares it before answering from here.
struct NearestColourMemo {
    uint8_t red[256], green[256], blue[256];
    uint8_t tableKind;
    bool filled;
    uint32_t key[256];  // 1 << 24 | blue << 16 | green << 8 | red; 0 empty
    uint8_t index[256];
};

struct DriverState {
    WindowTable* windowTable;
    uint8_t** bitmapWindows;
    float* depthBuffer;
    uint8_t* pixelBits;   // what the pixel writers address (page or transparency buffer)
    uint8_t* pageBits;    // the raster page's own pixel memory
    uint8_t* alphaBuffer; // transparency buffer, 4 bytes per pixel
    uint8_t* glRowBuffer;
    ProjectionCallback projectionCallback;
    UserCallback pieCallback;
    UserCallback windowCallback;
    int screenWidth, screenHeight;
    int pixelWidth, pixelHeight;
    int clipX1, clipY1, clipX2, clipY2;  // inclusive, y downwards
    int bitsPerPixel;
    int charMapMode;
    int transparentColour;  // -1 none
    int penWidth;
    int lineCap, lineJoin;  // 0 butt/miter, 1 round, 2 square/bevel
    int rasterX[kRasterPoints];
    int rasterY[kRasterPoints];
    int rasterCount;
    float depthTolerance;
    int bitmapWindowCount;
    int alphaRowBytes;  // bytes per row of the page and of the transparency buffer
    int movedWindow;
    ColourValue currentColour;
    uint8_t transparentRed, transparentGreen, transparentBlue;
    bool whiteBackground;
    uint8_t driverTableKind;  // 0 small table (9), 7 sixteen colours, else 256
    uint8_t red[256];
    uint8_t green[256];
    uint8_t blue[256];
    bool screenOpen;
    bool directAccess;
    uint8_t pageIndex;
    uint8_t currentRed, currentGreen, currentBlue, currentIndex;
    uint8_t alphaValue;
    uint8_t drawTarget, savedTarget;  // 1 raster page, 2 transparency buffer
    uint8_t alphaRule;
    bool rasterPending;
    bool callbackByReference;
    bool clipSaved;  // raster page: spans, rectangles and thin lines are clipped
    bool glMode;
    bool lightingOn;
    bool depthOn;
    bool blendOn;
    bool smoothLines;
    bool alphaRgba;  // raster page holds RGBA pixels (else colour indices)
    void* bdfFonts[kBdfFontSlots];
    mutable NearestColourMemo nearestMemo;
};

// The DriverState of a library state, or null when none was made yet.
inline DriverState* driverStateOf(LibraryState& state) {
    return static_cast<DriverState*>(state.driverRecords[kDriverState]);
}

// op 0 makes a DriverState and its window table, op 1 the DriverState
// alone, op 2 the window table of the given DriverState (kept when it has
// one); each sets the creation values and runs qqwdefs. No memory: the
// message "Not enough memory for windows output" and the program ends with
// status 1.
DriverState* qqwstate(DriverState* driverState, int op);

// The driver defaults that every grvini restores.
void qqwdefs(DriverState& driverState);

// The DriverState of the state, made (op 1) and stored when missing.
DriverState& ensureDriverState(LibraryState& state);

// Releases a DriverState made by qqwstate with the memory blocks it owns
// (page, transparency buffer, depth buffer, GL row buffer; all of them come
// from malloc), after the windows, saved window images and window table
// (releaseWindowTable). For the end of the program.
void freeDriverState(DriverState* driverState);

// The window table hangs off a DriverState but belongs to the screen driver:
// the screen room registers once (a static registration where it makes the
// table) how a table is made, released with its windows, and given the pen
// style of the defaults. Unregistered, no table is made or released.
struct WindowTableHooks {
    WindowTable* (*make)();
    void (*release)(DriverState& driverState);
    void (*setDefaults)(WindowTable& table);
};
bool registerWindowTableHooks(const WindowTableHooks& hooks);

}  // namespace plotlib
