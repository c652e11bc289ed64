/*
 * Runs the cursor input modes of the current plot window. Each public routine readies the window
 * table's input fields and calls runInput, which sets table.inputMode and sits in a message loop.
 * While the loop runs, the window procedure passes mouse moves, left button presses and releases
 * to cursorInputMouse and mouse button 2 to cursorInputButton2. These append points to the
 * caller's arrays through table.cursorX and table.cursorY, or move the rubber band, and call
 * cursorInputEnd, which posts the quit message. After the loop the routine reads its result back
 * from the table or from the thread-local click and adds the scroll offsets with qqwscrof.
 */
#include "plotlib/screen/cursor_input.h"

#include <vector>

#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/page_end.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

using namespace winlayer;

namespace {

// The numbers match the mode numbers of the header; kInputNone means no input is running, and
// cursorInputMouse then ignores every message.
enum InputMode : uint8_t {
    kInputNone = 0,
    kInputPoints = 1,
    kInputTrace = 2,
    kInputClick = 3,
    kInputKey = 4,
    kInputRectangle = 5,
    kInputLine = 6,
    kInputPolygon = 7,
};

// Any state but kBandIdle means the band is inverted on the window at that moment, so one more
// invertBand removes it. Started means pressed with no move yet, Drawn means moved since, and
// Closed means a polygon corner was just fixed.
enum BandState : uint8_t { kBandIdle = 0, kBandStarted = 1, kBandDrawn = 2, kBandClosed = 3 };

// The lastKey codes of the mouse buttons; qqwcurky op 4 reports both of them as 0.
constexpr int kKeyLeftButton = 5;
constexpr int kKeyButton2 = 6;

// The ends of a fixed polygon side in window pixels, kept so that removeDrawings can invert the
// side once more.
struct Segment {
    int x1, y1, x2, y2;
};

// What the loops of this thread keep besides the window table: the click of
// mode 3 and the polygon sides drawn on the window in mode 7 (removed when
// the polygon ends, whatever was collected).
thread_local bool clicked = false;
// Written only by a left click in mode 3 and read only when clicked is true.
thread_local int clickX = -1, clickY = -1;
thread_local std::vector<Segment> polygonSides;

// The driver state with its window table; table is null whenever ds is null, so callers test only
// table.
struct Driver {
    DriverState* ds;
    WindowTable* table;
};

Driver driverOf(LibraryState& state) {
    DriverState* ds = driverStateOf(state);
    return Driver{ds, ds != nullptr ? ds->windowTable : nullptr};
}

// Both the table's open mark for the current slot and a still-existing window handle are needed.
bool currentLive(const WindowTable& table) {
    return table.slots[table.current].open && IsWindow(table.currentWindow);
}

// Band ends outside 0..pixelWidth-1 and 0..pixelHeight-1 are not taken, so the band keeps its last
// inside position.
bool insideArea(const DriverState& ds, int x, int y) {
    return x >= 0 && y >= 0 && x < ds.pixelWidth && y < ds.pixelHeight;
}

// Points beyond inputMax are dropped and only raise the overflow flag. With max 3, a fourth click
// sets overflow and the count stays 3; with the arrays taken back (null), every append counts as
// overflow.
void append(WindowTable& table, int x, int y) {
    if (table.inputCount < table.inputMax && table.cursorX != nullptr && table.cursorY != nullptr) {
        table.cursorX[table.inputCount] = x;
        table.cursorY[table.inputCount] = y;
        ++table.inputCount;
    } else {
        table.inputOverflow = true;
    }
}

// Both cursor changes happen only when an input cursor shape is set (non-zero); restoreCursor then
// goes back to normalCursor.
void setInputCursor(const WindowTable& table) {
    if (table.inputCursor != 0) qqwcurs(table.inputCursor);
}

void restoreCursor(const WindowTable& table) {
    if (table.inputCursor != 0) qqwcurs(table.normalCursor);
}

// The band as it stands: a rectangle in mode 5, a line in modes 6 and 7.
void invertBand(const WindowTable& table) {
    // A line for modes 6 and 7 and a rectangle outline for mode 5, chosen from inputMode, which
    // must therefore still hold the mode when this runs.
    qqwxor(table.currentWindow, table.bandX1, table.bandY1, table.bandX2, table.bandY2,
           table.inputMode != kInputRectangle);
}

// Removes what an input mode left on the window: the band and the polygon
// sides. Run when the input ends, however it ends.
void removeDrawings(WindowTable& table) {
    // The band is inverted exactly when it is not idle, so this single inversion erases it.
    if (table.bandState != kBandIdle) {
        invertBand(table);
        table.bandState = kBandIdle;
    }
    // Each stored side was inverted once when it was fixed, so inverting it again restores the
    // pixels under it.
    for (const Segment& s : polygonSides) qqwxor(table.currentWindow, s.x1, s.y1, s.x2, s.y2, true);
    polygonSides.clear();
    // Releases the capture taken at a left button press, if one is still held.
    if (GetCapture() != nullptr) ReleaseCapture();
}

// The common loop of every mode; the Close item of a window that is not the
// device's is greyed while it runs.
void runInput(DriverState& ds, WindowTable& table, uint8_t mode) {
    // The mode must be set before the loop, or cursorInputMouse would ignore every message.
    table.inputMode = mode;
    table.bandState = kBandIdle;
    polygonSides.clear();
    // Greying happens only when the current window differs from the requested one, and is undone
    // after the loop.
    const bool grey = table.current != table.requested;
    if (grey) qqwmenu(ds, false);
    runMessageLoop();
    // Ended some other way (nothing more came, the display went away): what
    // the mode drew goes.
    table.inputMode = mode;
    // The mode was put back just above because cursorInputEnd clears it and invertBand picks
    // rectangle or line from it. Normal ends leave nothing drawn, as rectangle and line go idle at
    // release and button 2 removes the polygon first.
    if (table.bandState != kBandIdle || !polygonSides.empty()) {
        removeDrawings(table);
        restoreCursor(table);
    }
    if (grey) qqwmenu(ds, true);
    // Messages that arrive after the input has ended find no mode and are ignored.
    table.inputMode = kInputNone;
}

// Modes 1, 2 and 7: points into the caller's arrays.
void collect(LibraryState& state, uint8_t mode, int* xs, int* ys, int max, int& count, int& overflow) {
    // Zero first, so an early return without a live window gives count 0 and no overflow.
    count = 0;
    overflow = 0;
    Driver d = driverOf(state);
    if (d.table == nullptr || !currentLive(*d.table)) return;
    WindowTable& table = *d.table;
    // The caller's arrays are lent to the table only for the loop and taken back afterwards, so no
    // later message can write into them.
    table.cursorX = xs;
    table.cursorY = ys;
    table.inputCount = 0;
    table.inputMax = max;
    table.inputOverflow = false;
    runInput(*d.ds, table, mode);
    count = table.inputCount;
    overflow = table.inputOverflow ? 1 : 0;
    table.cursorX = nullptr;
    table.cursorY = nullptr;
    // The collected window pixels become positions with the scroll offsets added.
    qqwscrof(*d.ds, xs, ys, count, 0);
}

// The cursor position in the current window, plus the scroll offsets.
void cursorPosition(DriverState& ds, const WindowTable& table, int& x, int& y) {
    // On any failure x and y keep the values they had.
    POINT p{};
    if (!GetCursorPos(&p) || !ScreenToClient(table.currentWindow, &p)) return;
    x = p.x;
    y = p.y;
    qqwscrof(ds, &x, &y, 1, 0);
}

void bringToFront(const WindowTable& table) {
    SetForegroundWindow(table.currentWindow);
    SetFocus(table.currentWindow);
}

// Modes 5 and 6: the band's corners.
void band(LibraryState& state, uint8_t mode, int& x1, int& y1, int& x2, int& y2) {
    // Every corner is -1 when there is no live window or no press.
    x1 = y1 = x2 = y2 = -1;
    Driver d = driverOf(state);
    if (d.table == nullptr || !currentLive(*d.table)) return;
    WindowTable& table = *d.table;
    bringToFront(table);
    POINT p{};
    // The input cursor is shown at once only when the cursor is already inside the drawing area;
    // otherwise the first mouse move sets it.
    if (GetCursorPos(&p) && ScreenToClient(table.currentWindow, &p) && insideArea(*d.ds, p.x, p.y))
        setInputCursor(table);
    // Reset so that a loop ending without a press leaves -1 corners.
    table.bandX1 = table.bandY1 = table.bandX2 = table.bandY2 = -1;
    runInput(*d.ds, table, mode);
    int xs[2] = {table.bandX1, table.bandX2};
    int ys[2] = {table.bandY1, table.bandY2};
    // Offsets are added only when a band began; with no press both starting coordinates stay -1
    // and are returned as they are.
    if (xs[0] >= 0 || ys[0] >= 0) qqwscrof(*d.ds, xs, ys, 2, 0);
    x1 = xs[0];
    y1 = ys[0];
    x2 = xs[1];
    y2 = ys[1];
}

}  // namespace

// R2_NOT inverts the pixels it touches, so drawing the same figure twice gives back the window.
// The five points close the outline at its first corner.
void qqwxor(HWND window, int x1, int y1, int x2, int y2, bool line) {
    HDC dc = GetDC(window);
    if (dc == nullptr) return;
    const int old = SetROP2(dc, R2_NOT);
    if (line) {
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
    } else {
        const POINT outline[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
        Polyline(dc, outline, 5);
    }
    SetROP2(dc, old);
    ReleaseDC(window, dc);
}

// Unknown shape codes, 0 among them, return before touching the cursor.
void qqwcurs(int shape) {
    uintptr_t id = 0;
    switch (shape) {
        case kCursorCross: id = IDC_CROSS; break;
        case kCursorArrow: id = IDC_ARROW; break;
        case kCursorUpArrow: id = IDC_UPARROW; break;
        default: return;
    }
    SetCursor(LoadCursorA(nullptr, id));
}

void cursorInputEnd(LibraryState& state) {
    // The quit message is what makes the loop in runInput return.
    PostQuitMessage(0);
    Driver d = driverOf(state);
    if (d.table == nullptr) return;
    restoreCursor(*d.table);
    // The input is over: what is still queued before the quit message is no
    // longer input.
    d.table->inputMode = kInputNone;
}

// Move: trace appends every position and banded modes erase the band, move its end when inside and
// draw it again. Press: points append, trace starts over, click and key end the input, and banded
// modes start a band and capture the mouse. Release: trace ends, rectangle and line end with their
// last corner, and polygon fixes a side.
void cursorInputMouse(LibraryState& state, UINT message, int x, int y) {
    Driver d = driverOf(state);
    if (d.table == nullptr || d.table->inputMode == kInputNone) return;
    DriverState& ds = *d.ds;
    WindowTable& table = *d.table;
    const uint8_t mode = table.inputMode;
    const bool banded = mode == kInputRectangle || mode == kInputLine || mode == kInputPolygon;
    switch (message) {
        case WM_MOUSEMOVE:
            setInputCursor(table);
            if (mode == kInputTrace) {
                append(table, x, y);
            } else if (banded && table.bandState != kBandIdle) {
                // The band's start becomes the polygon's first point at the first move, or at the
                // first release if no move comes; the count test adds it only once.
                if (mode == kInputPolygon && table.inputCount == 0) append(table, table.bandX1, table.bandY1);
                invertBand(table);
                if (insideArea(ds, x, y)) {
                    table.bandX2 = x;
                    table.bandY2 = y;
                }
                invertBand(table);
                table.bandState = kBandDrawn;
            }
            break;
        case WM_LBUTTONDOWN:
            // Every mode records the press, so qqwcurky can report it as the last key.
            table.lastKey = kKeyLeftButton;
            switch (mode) {
                case kInputPoints: append(table, x, y); break;
                case kInputTrace:
                    // Each new press throws away what an earlier drag collected; only the last
                    // press and drag count.
                    table.inputCount = 0;
                    table.inputOverflow = false;
                    append(table, x, y);
                    break;
                case kInputClick:
                    clicked = true;
                    clickX = x;
                    clickY = y;
                    cursorInputEnd(state);
                    break;
                case kInputKey: cursorInputEnd(state); break;
                default:
                    // The band still on the window (drawn, or of no length at the last polygon
                    // corner) is erased before it is set up again.
                    if (table.bandState != kBandIdle) invertBand(table);
                    // A polygon goes on from its last corner; a new band
                    // starts at the press.
                    if (mode != kInputPolygon || table.bandState == kBandIdle) {
                        table.bandX1 = x;
                        table.bandY1 = y;
                        table.bandX2 = x;
                        table.bandY2 = y;
                    } else if (insideArea(ds, x, y)) {
                        table.bandX2 = x;
                        table.bandY2 = y;
                    }
                    setInputCursor(table);
                    table.bandState = kBandStarted;
                    invertBand(table);
                    // With the capture, moves and the release still arrive when the cursor leaves
                    // the window.
                    SetCapture(table.currentWindow);
                    break;
            }
            break;
        case WM_LBUTTONUP:
            if (mode == kInputTrace) {
                cursorInputEnd(state);
            } else if ((mode == kInputRectangle || mode == kInputLine) && table.bandState != kBandIdle) {
                // The band is erased and made idle before the input ends, so runInput finds
                // nothing left to remove.
                invertBand(table);
                table.bandState = kBandIdle;
                if (insideArea(ds, x, y)) {
                    table.bandX2 = x;
                    table.bandY2 = y;
                }
                ReleaseCapture();
                cursorInputEnd(state);
            } else if (mode == kInputPolygon &&
                       (table.bandState == kBandStarted || table.bandState == kBandDrawn)) {
                invertBand(table);
                if (insideArea(ds, x, y)) {
                    table.bandX2 = x;
                    table.bandY2 = y;
                }
                // A release without moving appends the corner again but fixes no side, so the same
                // point can appear twice in the result.
                const bool moved = table.bandX1 != table.bandX2 || table.bandY1 != table.bandY2;
                if (table.inputCount == 0 && moved) append(table, table.bandX1, table.bandY1);
                if (moved) {
                    // The side stays on the window until the polygon ends.
                    invertBand(table);
                    polygonSides.push_back(Segment{table.bandX1, table.bandY1, table.bandX2, table.bandY2});
                }
                append(table, table.bandX2, table.bandY2);
                // The next band starts at this corner; it stands drawn (with
                // no length) like every band that is not idle.
                table.bandX1 = table.bandX2;
                table.bandY1 = table.bandY2;
                invertBand(table);
                table.bandState = kBandClosed;
                ReleaseCapture();
            }
            break;
        default: break;
    }
}

// Button 2 ends only modes 1, 4 and 7, and the polygon first loses its band and sides; trace,
// click, rectangle and line ignore it.
void cursorInputButton2(LibraryState& state) {
    Driver d = driverOf(state);
    if (d.table == nullptr) return;
    WindowTable& table = *d.table;
    switch (table.inputMode) {
        case kInputPoints:
        case kInputKey: cursorInputEnd(state); break;
        case kInputPolygon:
            removeDrawings(table);
            cursorInputEnd(state);
            break;
        default: break;
    }
}

void qqwcurin(LibraryState& state, int* xs, int* ys, int max, int& count, int& overflow) {
    collect(state, kInputPoints, xs, ys, max, count, overflow);
}

void qqwcurtr(LibraryState& state, int* xs, int* ys, int max, int& count, int& overflow) {
    collect(state, kInputTrace, xs, ys, max, count, overflow);
}

void qqwcurpg(LibraryState& state, int* xs, int* ys, int max, int& count, int& overflow) {
    collect(state, kInputPolygon, xs, ys, max, count, overflow);
}

// clicked is reset so that a loop ending without a left click leaves x and y at -1.
void qqwcurpt(LibraryState& state, int& x, int& y) {
    x = -1;
    y = -1;
    Driver d = driverOf(state);
    if (d.table == nullptr || !currentLive(*d.table)) return;
    clicked = false;
    runInput(*d.ds, *d.table, kInputClick);
    if (!clicked) return;
    x = clickX;
    y = clickY;
    qqwscrof(*d.ds, &x, &y, 1, 0);
}

// Ops 0 and 1 move the cursor (op 1 stops there), ops 3 and 4 read and clear lastKey without
// waiting, and every other op waits in mode 4. lastKey is set to -1 before the wait, so a loop
// ending with no key gives -1.
void qqwcurky(LibraryState& state, int& x, int& y, int& key, int op) {
    Driver d = driverOf(state);
    if (d.table == nullptr) {
        key = -1;
        return;
    }
    DriverState& ds = *d.ds;
    WindowTable& table = *d.table;
    const bool live = currentLive(table);
    if (op == 0 || op == 1) {
        if (live) {
            int px = x, py = y;
            // The caller's position is turned back into window pixels before the cursor is placed.
            qqwscrof(ds, &px, &py, 1, 1);
            // The cursor is held inside the clip rectangle: with clipX2 499, an x of 640 becomes
            // 499.
            if (px > ds.clipX2) px = ds.clipX2;
            if (px < ds.clipX1) px = ds.clipX1;
            if (py > ds.clipY2) py = ds.clipY2;
            if (py < ds.clipY1) py = ds.clipY1;
            POINT p{px, py};
            ClientToScreen(table.currentWindow, &p);
            SetCursorPos(p.x, p.y);
        }
        if (op == 1) return;
    }
    // Every op but 1 raises and focuses a live window.
    if (live) bringToFront(table);
    if (op == 3) {
        if (live) cursorPosition(ds, table, x, y);
        key = table.lastKey;
        table.lastKey = 0;
        return;
    }
    if (op == 4) {
        // Mouse buttons read as 0 here, so op 4 reports keyboard keys only.
        key = table.lastKey == kKeyLeftButton || table.lastKey == kKeyButton2 ? 0 : table.lastKey;
        table.lastKey = 0;
        return;
    }
    table.lastKey = -1;
    if (!live) {
        key = -1;
        return;
    }
    runInput(ds, table, kInputKey);
    key = table.lastKey;
    cursorPosition(ds, table, x, y);
}

void qqwcurrc(LibraryState& state, int& x1, int& y1, int& x2, int& y2) {
    band(state, kInputRectangle, x1, y1, x2, y2);
}

void qqwcurln(LibraryState& state, int& x1, int& y1, int& x2, int& y2) {
    band(state, kInputLine, x1, y1, x2, y2);
}

}  // namespace plotlib
