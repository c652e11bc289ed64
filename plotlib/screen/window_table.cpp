/*
 * Makes and releases the window table that the driver record owns, through hooks registered with
 * it when the program starts. It registers the "grvmain" class with the screen's size and depth,
 * chooses the palette kind from that depth, and keeps the shared screen pen. qqwopen must run the
 * class step before the shared objects, because the palette choice reads the bitsPerPixel that the
 * class step measured. It also stores the projection, pie and window-moved callbacks, and calls
 * them either with pointers or with values, as callbackByReference says.
 */
#include "plotlib/screen/window_table.h"

#include <cstdlib>
#include <new>

#include "plotlib/core/warnings.h"
#include "plotlib/raster/window_rasteriser.h"
#include "plotlib/screen/plot_windows.h"
#include "plotlib/screen/window_procedure.h"

namespace plotlib {

using namespace winlayer;

namespace {

constexpr const char* kClassName = "grvmain";

// The window callback's two shapes.
using WindowCallbackByRef = void (*)(int*, int*, int*, int*, int*);
using WindowCallbackByValue = void (*)(int, int, int, int, int);
// The pie callback's two shapes: number, two coordinates, seven integers.
using PieCallbackByRef = void (*)(int*, double*, double*, int*, int*, int*, int*, int*, int*, int*);
using PieCallbackByValue = void (*)(int, double, double, int, int, int, int, int, int, int);

// Makes the logical palette of kinds 1 and 2: every entry black and not
// collapsed, the same values kept in the table. False when no memory.
bool make_palette(WindowTable& table) {
    const int n = table.paletteSize;
    // LOGPALETTE already declares one entry, so only n - 1 more are added. For kind 1, 129 entries
    // take 128 extra.
    const std::size_t bytes = sizeof(LOGPALETTE) + static_cast<std::size_t>(n - 1) * sizeof(PALETTEENTRY);
    auto* logical = static_cast<LOGPALETTE*>(std::malloc(bytes));
    if (logical == nullptr) return false;
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(n);
    for (int i = 0; i < n; ++i) {
        // Entries past the first are reached through the extra space after the declared
        // one-element array.
        PALETTEENTRY& e = (&logical->palPalEntry[0])[i];
        e = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
        table.paletteEntries[i] = e;
    }
    table.palette = CreatePalette(logical);
    std::free(logical);
    return table.palette != nullptr;
}

// Chooses the palette by the display depth and makes it and the pen; run
// once until the shared objects are released.
void make_shared_objects(DriverState& ds, WindowTable& table) {
    // A 4-bit display gets a 16-entry palette (kind 2), and an 8-bit display 129 entries (kind 1).
    // Deeper displays use kind 3 with no logical palette; anything below 4 bits gets kind 0.
    if (ds.bitsPerPixel == 4) {
        table.paletteSize = 16;
        table.paletteKind = 2;
    } else if (ds.bitsPerPixel == 8) {
        table.paletteSize = 129;
        table.paletteKind = 1;
    } else if (ds.bitsPerPixel > 8) {
        table.paletteSize = 256;
        table.paletteKind = 3;
    } else {
        table.paletteSize = 256;
        table.paletteKind = 0;
    }
    if (table.paletteKind == 1 || table.paletteKind == 2) {
        // Without memory for the palette, a message is shown and kind 0 is used, so drawing goes
        // on without a logical palette.
        if (!make_palette(table)) {
            qqmsgbox("Not enough memory to create color table", "grvini");
            table.palette = nullptr;
            table.paletteKind = 0;
        }
    }
    // A solid white pen one pixel wide.
    table.pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
}

}  // namespace

WindowTable* newWindowTable() {
    // Value-initialised: every handle null, every count and switch 0; the
    // few other creation values follow.
    auto* table = new (std::nothrow) WindowTable{};
    if (table == nullptr) return nullptr;
    // kScreenLinePoints + 1 zeroed points; if they cannot be made, the table is deleted and null
    // returned.
    table->lineVertices = static_cast<POINT*>(std::calloc(kScreenLinePoints + 1, sizeof(POINT)));
    if (table->lineVertices == nullptr) {
        delete table;
        return nullptr;
    }
    table->pageWaitMode = kPageWaitIdle;
    // -1 marks no previous window.
    table->previous = -1;
    table->inputCursor = 1;
    table->normalCursor = 2;
    table->current = 0;
    table->paletteSize = 256;
    table->penStyle = kDefaultPenStyle;
    return table;
}

void deleteWindowTable(WindowTable* table) {
    if (table == nullptr) return;
    // Window titles and the pixel copy are freed here; the table's GDI handles are not released in
    // this function.
    for (WindowSlot& slot : table->slots) {
        std::free(slot.title);
        slot.title = nullptr;
    }
    std::free(table->lineVertices);
    std::free(table->pixelCopy);
    delete table;
}

// A null pen is ignored. The new pen is selected into every slot's memory context and the drawing
// context before the old one is deleted, so no context still holds it.
void replaceScreenPen(WindowTable& table, HPEN pen) {
    if (pen == nullptr) return;
    HPEN old = table.pen;
    for (WindowSlot& slot : table.slots)
        if (slot.memoryContext != nullptr) SelectObject(slot.memoryContext, pen);
    if (table.drawContext != nullptr) SelectObject(table.drawContext, pen);
    table.pen = pen;
    // Deleting only a different old pen keeps a pen passed in twice alive.
    if (old != nullptr && old != pen) DeleteObject(old);
}

WindowTable* windowTableOf(LibraryState& state) {
    DriverState* ds = driverStateOf(state);
    return ds != nullptr ? ds->windowTable : nullptr;
}

DriverState& ensureWindowTable(LibraryState& state) {
    DriverState* ds = driverStateOf(state);
    // With no driver state, qqwstate(nullptr, 0) makes one and it is stored in the library's
    // records. A state without a table gets one through qqwstate(ds, 2).
    if (ds == nullptr) {
        ds = qqwstate(nullptr, 0);
        state.driverRecords[kDriverState] = ds;
    } else if (ds->windowTable == nullptr) {
        qqwstate(ds, 2);
    }
    return *ds;
}

void qqwclass(DriverState& ds) {
    WindowTable& table = *ds.windowTable;
    // Registration happens once per table; a failed RegisterClassA leaves the flag false, so the
    // next call tries again.
    if (table.classRegistered) return;
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = qqwproc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = qqwinst();
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // The class background is the stock white or black brush, to match the chosen background.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(ds.whiteBackground ? WHITE_BRUSH : BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kClassName;
    table.classRegistered = RegisterClassA(&wc) != 0;
    HDC screen = GetDC(nullptr);
    ds.screenWidth = GetDeviceCaps(screen, HORZRES);
    ds.screenHeight = GetDeviceCaps(screen, VERTRES);
    // Depth is planes times bits per pixel, for example 1 × 32 = 32.
    ds.bitsPerPixel = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
}

void qqwopen(LibraryState& state, int deviceCode, int pageWidthDev, int pageHeightDev,
             int windowPlacement, int& windowX, int& windowY, int& windowWidth, int& windowHeight,
             int& depth, int& clientWidth, int& clientHeight, int backgroundCode) {
    DriverState& ds = ensureWindowTable(state);
    WindowTable& table = *ds.windowTable;
    ds.screenOpen = true;
    // The last digit of the background code chooses white: 12 gives white, 21 gives black.
    ds.whiteBackground = backgroundCode % 10 == 2;
    qqwclass(ds);
    table.requested = windowIndexOf(deviceCode);
    ds.glMode = deviceCode == kDeviceGl;
    // The shared palette and pen are made only before the first open has finished.
    if (!table.initialised) make_shared_objects(ds, table);
    if (table.paletteKind == 3) {
        const BYTE c = ds.whiteBackground ? 255 : 0;
        // With no logical palette, entry 0 (the erase colour) is the background grey.
        table.paletteEntries[0] = PALETTEENTRY{c, c, c, 0};
    }
    depth = ds.bitsPerPixel;
    installWindowRasteriser();
    qqwopnw(state, deviceCode, pageWidthDev, pageHeightDev, windowPlacement, windowX, windowY, windowWidth,
            windowHeight, clientWidth, clientHeight);
    // Set only after qqwopnw returns.
    table.initialised = true;
}

void qqwscrsz(LibraryState& state, int& width, int& height, int& depth, int mode) {
    DriverState* ds = driverStateOf(state);
    WindowTable* table = ds != nullptr ? ds->windowTable : nullptr;
    // Mode 1 returns the client size, and mode 2 the window's top left corner in width and height.
    // With no live window both are 0 and depth is left as passed.
    if (mode == 1 || mode == 2) {
        width = 0;
        height = 0;
        if (table == nullptr || !table->initialised || !IsWindow(table->currentWindow)) return;
        // Pending messages are handled first, so a resize still queued is already applied to the
        // sizes read.
        if (GetQueueStatus(QS_ALLINPUT) != 0) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        depth = 0;
        // The messages may have closed the window.
        if (!IsWindow(table->currentWindow)) return;
        RECT r{};
        if (mode == 1) {
            GetClientRect(table->currentWindow, &r);
            width = r.right - r.left;
            height = r.bottom - r.top;
        } else {
            GetWindowRect(table->currentWindow, &r);
            width = r.left;
            height = r.top;
        }
        return;
    }
    // Once a window is open, the values measured at registration are returned; before that, the
    // screen is asked directly.
    if (table != nullptr && table->initialised) {
        width = ds->screenWidth;
        height = ds->screenHeight;
        depth = ds->bitsPerPixel;
        return;
    }
    HDC screen = GetDC(nullptr);
    width = GetDeviceCaps(screen, HORZRES);
    height = GetDeviceCaps(screen, VERTRES);
    depth = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
}

void qqcbproj(LibraryState& state, ProjectionCallback function, int selector) {
    DriverState& ds = ensureDriverState(state);
    // Only selector 1 installs the function; any other selector leaves the current one as it was.
    if (selector == 1) ds.projectionCallback = function;
}

void qqcbcall(LibraryState& state, double& x, double& y) {
    DriverState* ds = driverStateOf(state);
    if (ds != nullptr && ds->projectionCallback != nullptr) ds->projectionCallback(&x, &y);
}

void qqcbpie(LibraryState& state, UserCallback function) { ensureDriverState(state).pieCallback = function; }

// The integers are copied into a local array, so a by-reference callback writes only the copies,
// and its writes go nowhere.
void qqcbpiec(LibraryState& state, int number, double x, double y, const int (&rest)[kPieCallbackInts]) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr || ds->pieCallback == nullptr) return;
    int r[kPieCallbackInts];
    for (int i = 0; i < kPieCallbackInts; ++i) r[i] = rest[i];
    if (ds->callbackByReference) {
        reinterpret_cast<PieCallbackByRef>(ds->pieCallback)(&number, &x, &y, &r[0], &r[1], &r[2], &r[3], &r[4],
                                                            &r[5], &r[6]);
    } else {
        reinterpret_cast<PieCallbackByValue>(ds->pieCallback)(number, x, y, r[0], r[1], r[2], r[3], r[4], r[5],
                                                              r[6]);
    }
}

void qqcbwin(LibraryState& state, UserCallback function, int selector) {
    DriverState& ds = ensureDriverState(state);
    // Selector 1 installs the function; any other selector removes it.
    ds.windowCallback = selector == 1 ? function : nullptr;
}

void qqcbwinc(LibraryState& state) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr || ds->windowCallback == nullptr || ds->movedWindow == 0) return;
    const int n = ds->movedWindow;
    // movedWindow is cleared before the call, so each change is reported once.
    ds->movedWindow = 0;
    // movedWindow is only ever set from a slot number, but the slot is read
    // through it: a value out of 1..8 calls nothing.
    if (n < 1 || n > kWindowSlots || ds->windowTable == nullptr) return;
    const WindowSlot& slot = ds->windowTable->slots[n - 1];
    // The callback gets the 1-based slot number, the screen position, and the live client size.
    int number = n, x = slot.screenX, y = slot.screenY, w = slot.liveWidth, h = slot.liveHeight;
    if (ds->callbackByReference) {
        reinterpret_cast<WindowCallbackByRef>(ds->windowCallback)(&number, &x, &y, &w, &h);
    } else {
        reinterpret_cast<WindowCallbackByValue>(ds->windowCallback)(number, x, y, w, h);
    }
}

HINSTANCE qqwinst() { return nullptr; }
int qqwnull() { return 0; }
int qqwone() { return 1; }

namespace {

// The pen style of the defaults (qqwdefs).
void set_table_defaults(WindowTable& table) { table.penStyle = kDefaultPenStyle; }

// The driver record makes and releases its window table through these.
[[maybe_unused]] const bool window_table_registered =
    registerWindowTableHooks({newWindowTable, releaseWindowTable, set_table_defaults});

}  // namespace

}  // namespace plotlib
