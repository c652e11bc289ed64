/*
 * Sets or queries the screen driver's options by numeric code. qqwopt picks its state first:
 * queries and codes that touch the window table get ensureWindowTable, the others only
 * ensureDriverState. Its switch then stores each value or hands it to a helper for pen width, caps
 * and joins, clip edges and clip, the transparent colour or the cursor. Helpers that change
 * drawing flush buffered points first, so earlier output keeps the old settings. GDI objects
 * change only while the screen is open or a metafile is written, and OpenGL mode calls GL instead.
 */
#include "plotlib/screen/driver_options.h"

#include <GL/gl.h>

#include "platform/window/window.h"
#include "plotlib/core/device_codes.h"
#include "plotlib/raster/colour_helpers.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/screen/screen_drawing.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

using namespace winlayer;

namespace {

// Codes that work on windows: their table is made with the DriverState.
bool needs_windows(int code) {
    // Each of these codes reaches the window table in qqwopt's switch: the external window (0, 1),
    // scrolling (5), the input cursor (20), pen and cursor settings (26 to 30) and the clip (33).
    return code == 0 || code == 1 || code == 2 || code == 5 || code == 20 || (code >= 26 && code <= 30) ||
           code == 33;
}

// A Windows metafile is being written: its context is the table's
// drawContext while the screen is not open.
bool metafile_written(const LibraryState& state, const DriverState& ds) {
    return (state.deviceCode == kWmf || state.deviceCode == kEmf) && !ds.screenOpen &&
           ds.windowTable != nullptr && ds.windowTable->drawContext != nullptr;
}

// The points still buffered: the screen's when the screen is open, else the
// raster page's.
void flush_pending(LibraryState& state, DriverState& ds) {
    if (ds.screenOpen)
        qqwflush(state, 1);
    else
        qqvflush(ds);
}

// A width of 1 gets a plain one-pixel solid pen. Wider pens come from ExtCreatePen with
// table->penStyle, which set_cap_or_join only records, so new caps and joins reach the screen with
// the next pen made here.
void set_line_width(LibraryState& state, DriverState& ds, int value) {
    if (!ds.screenOpen) qqvflush(ds);
    WindowTable* table = ds.windowTable;
    if (ds.glMode) {
        glLineWidth(static_cast<GLfloat>(value));
    } else if (table != nullptr && (ds.screenOpen || metafile_written(state, ds))) {
        // Buffered screen points are drawn before the pen changes, so they keep the old width.
        if (ds.screenOpen) qqwflush(state, 1);
        const COLORREF colour = static_cast<COLORREF>(table->colourRef);
        HPEN pen = nullptr;
        if (value == 1) {
            pen = CreatePen(PS_SOLID, 1, colour);
        } else {
            const LOGBRUSH brush{BS_SOLID, colour, 0};
            pen = ExtCreatePen(static_cast<DWORD>(table->penStyle), static_cast<DWORD>(value), &brush, 0, nullptr);
        }
        replaceScreenPen(*table, pen);
    }
    // The width is kept even when no pen is made, such as before the screen opens.
    ds.penWidth = value;
}

// Code 27 sets the cap and code 28 sets the join.
void set_cap_or_join(LibraryState& state, DriverState& ds, int code, int value) {
    flush_pending(state, ds);
    if (code == 27)
        ds.lineCap = value;
    else
        ds.lineJoin = value;
    WindowTable* table = ds.windowTable;
    // In OpenGL mode, or with nothing to draw on, only the stored cap or join changes.
    if (table == nullptr || ds.glMode || !(ds.screenOpen || metafile_written(state, ds))) return;
    // Cap 0 is flat, 1 is round and any other value is square. Join 2 is bevel, 1 is round and any
    // other value is miter. For example, cap 1 with join 0 gives PS_GEOMETRIC | PS_ENDCAP_ROUND |
    // PS_JOIN_MITER.
    const DWORD cap = ds.lineCap == 0 ? PS_ENDCAP_FLAT : ds.lineCap == 1 ? PS_ENDCAP_ROUND : PS_ENDCAP_SQUARE;
    const DWORD join = ds.lineJoin == 2 ? PS_JOIN_BEVEL : ds.lineJoin == 1 ? PS_JOIN_ROUND : PS_JOIN_MITER;
    table->penStyle = static_cast<int>(PS_GEOMETRIC | cap | join);
}

void set_transparent_colour(DriverState& ds, intptr_t value) {
    // A value of -1 turns transparency off, and the stored red, green and blue stay as they were.
    if (value == -1) {
        ds.transparentColour = -1;
        return;
    }
    const uint32_t v = static_cast<uint32_t>(value);
    // A top byte of 1 marks an explicit colour with red in the low byte, then green, then blue.
    // For example, 0x01FF0000 gives red 0, green 0, blue 255, and the transparent index becomes
    // the nearest palette entry.
    if ((v >> 24) == 1) {
        ds.transparentRed = static_cast<uint8_t>(v & 0xFF);
        ds.transparentGreen = static_cast<uint8_t>((v >> 8) & 0xFF);
        ds.transparentBlue = static_cast<uint8_t>((v >> 16) & 0xFF);
        ds.transparentColour = qqwnear(ds, ds.transparentRed, ds.transparentGreen, ds.transparentBlue);
        return;
    }
    // Any other value is an index taken modulo 256 into 0..255. For example, -2 gives ((-2 % 256)
    // + 256) % 256 = 254.
    const int i = static_cast<int>(((value % 256) + 256) % 256);
    ds.transparentColour = i;
    ds.transparentRed = ds.red[i];
    ds.transparentGreen = ds.green[i];
    ds.transparentBlue = ds.blue[i];
}

void apply_clip(LibraryState& state, DriverState& ds, int value) {
    if (!ds.screenOpen) qqvflush(ds);
    WindowTable* table = ds.windowTable;
    const bool metafile = metafile_written(state, ds);
    if (table != nullptr && (ds.screenOpen || metafile)) {
        if (ds.screenOpen) qqwflush(state, 1);
        if (ds.glMode) {
            // GL rows count upwards from the bottom. With pixelHeight 600 and clip rows 10..99,
            // the scissor starts at 600 - 99 - 1 = 500 and is 90 rows high.
            glScissor(ds.clipX1, ds.pixelHeight - ds.clipY2 - 1, ds.clipX2 - ds.clipX1 + 1, ds.clipY2 - ds.clipY1 + 1);
        } else if (ds.screenOpen) {
            // The region's right and bottom edges are exclusive, hence the + 1 on the inclusive
            // clip edges.
            HRGN region = CreateRectRgn(ds.clipX1, ds.clipY1, ds.clipX2 + 1, ds.clipY2 + 1);
            SelectClipRgn(table->drawContext, region);
            DeleteObject(region);  // the context keeps its own copy
        } else {
            // For a metafile, the clip pushed by an earlier call is popped first. Only value 0
            // then pushes a new saved state with the clip intersected.
            if (ds.clipSaved) RestoreDC(table->drawContext, table->clipSaveId);
            if (value == 0) {
                table->clipSaveId = SaveDC(table->drawContext);
                IntersectClipRect(table->drawContext, ds.clipX1, ds.clipY1, ds.clipX2, ds.clipY2);
            }
        }
    }
    // clipSaved tells the next call, and qqwendpg, that a saved context state may need restoring.
    ds.clipSaved = value != 1;
}

void set_clip_edge(LibraryState& state, DriverState& ds, int code, int value) {
    // Only the first edge code flushes the raster page. Setting the edges in order 11 to 14
    // therefore flushes once, before the rectangle starts changing.
    if (code == 11 && !ds.screenOpen) qqvflush(ds);
    int* edges[4] = {&ds.clipX1, &ds.clipY1, &ds.clipX2, &ds.clipY2};
    // Codes 11 to 14 select x1, y1, x2 and y2 in that order. The same position is used in the
    // current slot's clip array.
    const int k = code - 11;
    *edges[k] = value;
    WindowTable* table = ds.windowTable;
    if (ds.screenOpen && table != nullptr) table->slots[table->current].clip[k] = value;
    (void)state;
}

void set_normal_cursor(WindowTable& table, int value) {
    // The value is stored for any input, but only 1 (cross), 2 (arrow) and 3 (up arrow) change the
    // cursor.
    table.normalCursor = value;
    uintptr_t id = 0;
    if (value == 1)
        id = IDC_CROSS;
    else if (value == 2)
        id = IDC_ARROW;
    else if (value == 3)
        id = IDC_UPARROW;
    else
        return;
    // The cursor is set on the window class of the current window, so it applies wherever that
    // class's cursor is used.
    SetClassLongA(table.currentWindow, GCL_HCURSOR, reinterpret_cast<uintptr_t>(LoadCursorA(nullptr, id)));
}

}  // namespace

intptr_t qqwopt(LibraryState& state, int code, intptr_t value, int set) {
    // Queries always create the window table, because both answers come from it.
    DriverState& ds = set != 1 || needs_windows(code) ? ensureWindowTable(state) : ensureDriverState(state);
    WindowTable* table = ds.windowTable;
    if (set != 1) {
        if (code == 0) return reinterpret_cast<intptr_t>(table->currentWindow);
        if (code == 2) return reinterpret_cast<intptr_t>(table->currentBitmap);
        return -1;
    }
    const int v = static_cast<int>(value);
    switch (code) {
        // Code 0 returns drawing to the driver's own windows.
        case 0: table->externalMode = false; break;
        case 1: {
            // The handle comes from the caller: only a live window is taken.
            HWND window = reinterpret_cast<HWND>(value);
            if (IsWindow(window)) {
                table->externalWindow = window;
                table->externalMode = true;
            }
            break;
        }
        case 3: ds.lightingOn = v != 0; break;
        case 5: table->scrollable = v != 0; break;
        case 11:
        case 12:
        case 13:
        case 14: set_clip_edge(state, ds, code, v); break;
        // Codes 17 and 18 choose between two fixed depth tolerances, and the value is ignored.
        case 17: ds.depthTolerance = 0.00001f; break;
        case 18: ds.depthTolerance = 0.001f; break;
        case 19: ds.alphaValue = static_cast<uint8_t>(v); break;
        case 20: table->inputCursor = v; break;
        // The rule is stored inverted: v 0 gives 1 and v 1 gives 0.
        case 21: ds.alphaRule = static_cast<uint8_t>(1 - v); break;
        case 26: set_line_width(state, ds, v); break;
        case 27:
        case 28: set_cap_or_join(state, ds, code, v); break;
        case 30: set_normal_cursor(*table, v); break;
        // Any v other than 1 turns on callback by reference.
        case 31: ds.callbackByReference = 1 - v != 0; break;
        case 32: set_transparent_colour(ds, value); break;
        case 33: apply_clip(state, ds, v); break;
        case 34:
            // Smoothing is off only for v 1. Any other value turns it on, and GL mode applies the
            // change at once.
            ds.smoothLines = v - 1 != 0;
            if (ds.glMode) {
                if (v == 1)
                    glDisable(GL_LINE_SMOOTH);
                else
                    glEnable(GL_LINE_SMOOTH);
            }
            break;
        // Code 99 restores the driver's defaults through qqwdefs.
        case 99: qqwdefs(ds); break;
        default: break;
    }
    return -1;
}

}  // namespace plotlib
