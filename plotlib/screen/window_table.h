// The screen driver's window table: the eight plot windows and the window
// layer objects they share, the opening of the screen device at grvini, the
// window class, the screen size query and the user callback slots.
//
// The table hangs off the DriverState (driverState->windowTable); both are
// made by qqwstate (raster/driver_state.h): op 0 both, op 2 the table for an
// existing DriverState.
#pragma once

#include <cstdint>

#include "platform/window/window.h"
#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"

namespace plotlib {

constexpr int kWindowSlots = 8;        // plot windows 1..8 (0..7 inside)
constexpr int kScreenLinePoints = 100; // points of the screen polyline buffer
constexpr int kPageWaitIdle = 10;      // pageWaitMode outside the page end

// One plot window.
struct WindowSlot {
    char* title;  // program title (malloc), null none
    winlayer::HWND windowHandle;
    winlayer::HBITMAP bitmap;  // back buffer
    winlayer::HDC memoryContext;
    winlayer::HDC glDC;
    winlayer::HGLRC glContext;
    int clientWidth, clientHeight;  // when the back buffer was made
    int bitmapWidth, bitmapHeight;
    int slotWidth, slotHeight;  // drawing size of this window
    int screenX, screenY;       // client position after a user move
    int liveWidth, liveHeight;  // client size after the last user resize
    int clip[4];
    bool open;
    bool external;
    bool kept;  // outlived its page (wait mode NONE)
    bool scrollOn;
    bool hidden;
};

// Description of the current back buffer.
struct BackBufferInfo {
    int type;
    int width, height;
    int rowBytes;
    int planes;
    int bitsPerPixel;
};

struct WindowTable {
    uint8_t* pixelCopy;  // copy of the back buffer's bits during direct access
    int* cursorX;        // caller's arrays filled by cursor input
    int* cursorY;
    winlayer::HWND currentWindow;
    winlayer::HWND externalWindow;
    winlayer::HDC drawContext;  // what all GDI drawing uses
    WindowSlot slots[kWindowSlots];
    winlayer::HDC glContextDC;
    winlayer::HGLRC glContext;
    winlayer::HBITMAP currentBitmap;
    winlayer::HPEN pen;
    winlayer::HPALETTE palette;
    winlayer::PALETTEENTRY paletteEntries[256];
    winlayer::POINT* lineVertices;  // screen polyline buffer of kScreenLinePoints + 1 points
    int colourRef;                  // current colour as a layer COLORREF
    int clientWidth, clientHeight;
    int bitsSize;
    int penStyle;
    winlayer::HFONT oldFont, font;
    BackBufferInfo bitmapInfo;
    int lineCount;
    int current;    // index 0..7 of the current slot
    int requested;  // slot grvini asked for
    int previous;   // slot current before, -1 none
    int clipSaveId;
    int normalCursor, inputCursor;  // 1 cross, 2 arrow, 3 up arrow
    int lastKey;
    int bandX1, bandY1, bandX2, bandY2;
    int inputCount, inputMax;
    int paletteSize;  // 16, 129 or 256
    int fontLeading, fontAngle, fontHeight;
    int glListBase;
    bool initialised;      // palette and pen exist
    uint8_t pageWaitMode;  // kPageWaitIdle outside the page end
    bool lineFlushed;
    bool externalMode;
    uint8_t inputMode;  // 1..7, 0 none
    uint8_t bandState;  // 0 idle, 1 started, 2 drawn, 3 closed
    bool inputOverflow;
    uint8_t paletteKind;  // 0 none, 1 8-bit palette, 2 4-bit palette, 3 true colour
    uint8_t waitKey;      // 0 none, 1 RETURN, 2 ESC
    bool windowOpening;
    bool classRegistered;
    bool waiting;
    bool indexOffset;
    bool fontSelected;
    bool nextPageWait;
    bool scrollable;
    bool resizePending;
    // What the first memory context held before the driver's objects went in;
    // selected back before any memory context is deleted. Recorded by the
    // first back buffer after the shared objects were last released.
    bool initialObjectsKept;
    winlayer::HGDIOBJ initialPen;
    winlayer::HGDIOBJ initialBitmap;
    winlayer::HPALETTE initialPalette;
};

// Pen style of the defaults: geometric, square end caps, bevel joins.
constexpr int kDefaultPenStyle = static_cast<int>(winlayer::PS_GEOMETRIC | winlayer::PS_ENDCAP_SQUARE |
                                                  winlayer::PS_JOIN_BEVEL);

// A WindowTable with its creation values, or null when memory is missing.
WindowTable* newWindowTable();
// Releases a table made by newWindowTable (titles and polyline buffer; the
// windows themselves are closed by qqwclsal first).
void deleteWindowTable(WindowTable* table);

// Closes every window, releases the saved window images and the shared
// objects, and deletes the window table of the DriverState (which stays).
void releaseWindowTable(DriverState& driverState);

// Makes `pen` the driver's pen: selects it into every slot's memory context
// (they all hold the driver's pen) and deletes the pen it replaces, which no
// context holds any more. A null pen changes nothing.
void replaceScreenPen(WindowTable& table, winlayer::HPEN pen);

// The window table of the state, or null when none exists yet.
WindowTable* windowTableOf(LibraryState& state);
// The DriverState of the state with its WindowTable, both made when missing.
DriverState& ensureWindowTable(LibraryState& state);

// Registers the window class once and reads the display size and depth.
void qqwclass(DriverState& driverState);

// Opens the screen device for a plot: page size in device units, window
// placement and the window position and size (in and out); gives the bits
// per pixel and the client size in pixels.
void qqwopen(LibraryState& state, int deviceCode, int pageWidthDev, int pageHeightDev,
             int windowPlacement, int& windowX, int& windowY, int& windowWidth, int& windowHeight,
             int& depth, int& clientWidth, int& clientHeight, int backgroundCode);

// Mode 1 the client size of the current window, 2 its screen position, any
// other mode the display size and depth.
void qqwscrsz(LibraryState& state, int& width, int& height, int& depth, int mode);

// Callback slots. The setters make the DriverState when it is missing.
void qqcbproj(LibraryState& state, ProjectionCallback function, int selector);
void qqcbcall(LibraryState& state, double& x, double& y);
void qqcbpie(LibraryState& state, UserCallback function);
constexpr int kPieCallbackInts = 7;
// Pie callback: the segment number, two coordinates and seven integers, by
// address or by value as callbackByReference says.
void qqcbpiec(LibraryState& state, int number, double x, double y, const int (&rest)[kPieCallbackInts]);
void qqcbwin(LibraryState& state, UserCallback function, int selector);
// Calls the window callback after a page end when a window was moved.
void qqcbwinc(LibraryState& state);

// Constant queries: the instance handle of the class and windows (none), 0, 1.
winlayer::HINSTANCE qqwinst();
int qqwnull();
int qqwone();

}  // namespace plotlib
