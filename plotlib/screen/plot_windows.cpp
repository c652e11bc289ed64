/*
 * Opens, sizes, places, titles, selects and closes the library's plot windows through the winlayer
 * calls, all of them recorded in one WindowTable of slots. qqwopnw sizes and positions a window
 * (qqwsize, qqwclamp, qqwpos), releases whatever the slot still held, creates the window or takes
 * the caller's (external mode) and, for the GL device, makes an OpenGL context with qqwglctx.
 * qqwmkbuf gives the current slot its back buffer: a memory context holding a compatible bitmap
 * and the table's pen, palette and font. The table also keeps the current window, draw context and
 * bitmap; qqwsel copies a slot's values into it and into the driver state, and release_slot clears
 * each of them that pointed at a released object.
 */
#include "plotlib/screen/plot_windows.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/drive_path.h"
#include "plotlib/core/warnings.h"
#include "plotlib/screen/page_end.h"

namespace plotlib {

using namespace winlayer;

namespace {

constexpr const char* kClassName = "grvmain";
constexpr const char* kLibraryName = "GRAVEX";
constexpr int kTitleMax = 80;
constexpr int kSelectTitleMax = 40;

// "GRAVEX[ GL] n[ / Working]" cut to max - 1 characters.
void build_title(char* out, int max, bool gl, int number, bool working) {
    // snprintf truncates to max - 1 characters and always ends the text with a terminator, e.g.
    // "GRAVEX GL 2 / Working" for a working second GL window.
    std::snprintf(out, static_cast<std::size_t>(max), "%s%s %d%s", kLibraryName, gl ? " GL" : "", number,
                  working ? " / Working" : "");
}

// A message box with the text, a blank and the layer's last error number.
void error_box(const char* text) {
    char message[128];
    // GetLastError is read at once so that no other call can overwrite the error of the call that
    // failed.
    std::snprintf(message, sizeof message, "%s %lu", text, static_cast<unsigned long>(GetLastError()));
    qqmsgbox(message, "grvini");
}

// Rounds half up for the positive sizes it is given, e.g. 1273.5 gives 1274 and 1273.4 gives 1273.
int truncate_half(double v) { return static_cast<int>(v + 0.5); }

// Releases what a slot holds: its OpenGL context and window context, its
// memory context and back buffer, and its window unless it is the caller's.
// The table's copies of released handles are cleared, so nothing draws
// through a deleted object.
void release_slot(DriverState& ds, int index, bool destroyWindow) {
    WindowTable& table = *ds.windowTable;
    WindowSlot& slot = table.slots[index];
    // The OpenGL context goes first: if it is the current one, its font display lists are deleted
    // while it is still current, and no context is left current before it is deleted.
    if (slot.glContext != nullptr) {
        if (table.glContext == slot.glContext) {
            if (table.fontSelected) glDeleteLists(static_cast<GLuint>(table.glListBase), 256);
            wglMakeCurrent(nullptr, nullptr);
            table.glContext = nullptr;
            table.glContextDC = nullptr;
        }
        wglDeleteContext(slot.glContext);
        ReleaseDC(slot.windowHandle, slot.glDC);
        slot.glContext = nullptr;
        slot.glDC = nullptr;
    }
    if (slot.memoryContext != nullptr) {
        // The pen and palette a new context held are stock objects; the
        // context's own first bitmap goes with the context, so only the
        // context is deleted before the back buffer (which then is free).
        if (table.initialObjectsKept) {
            // The objects the first context held are put back before DeleteDC, so the table's own
            // pen and palette are not selected into a context while it is deleted and stay usable
            // for the next back buffer.
            if (table.initialPen != nullptr) SelectObject(slot.memoryContext, table.initialPen);
            if ((table.paletteKind == 1 || table.paletteKind == 2) && table.initialPalette != nullptr)
                SelectPalette(slot.memoryContext, table.initialPalette, TRUE);
        }
        DeleteDC(slot.memoryContext);
        if (table.drawContext == slot.memoryContext) table.drawContext = nullptr;
        slot.memoryContext = nullptr;
    }
    // The bitmap can be deleted only once no context holds it, which is why this comes after
    // DeleteDC.
    if (slot.bitmap != nullptr) {
        DeleteObject(slot.bitmap);
        if (table.currentBitmap == slot.bitmap) table.currentBitmap = nullptr;
        slot.bitmap = nullptr;
    }
    if (destroyWindow && !slot.external && slot.windowHandle != nullptr) {
        HWND window = slot.windowHandle;
        slot.windowHandle = nullptr;
        DestroyWindow(window);
        if (table.currentWindow == window) table.currentWindow = nullptr;
    }
    // A caller's window is never destroyed here; the slot only forgets its handle.
    if (slot.external) slot.windowHandle = nullptr;
}

// Selects the font into the context and builds its 256 display lists.
void gl_font_lists(WindowTable& table, HDC dc) {
    // The OpenGL context must already be current on dc: wglUseFontOutlinesA builds the lists for
    // characters 0..255 in the current context, starting at glListBase.
    if (!table.fontSelected || table.font == nullptr) return;
    SelectObject(dc, table.font);
    SetBkMode(dc, TRANSPARENT);
    wglUseFontOutlinesA(dc, 0, 256, static_cast<DWORD>(table.glListBase), 0.0f, 0.0f, WGL_FONT_POLYGONS, nullptr);
}

}  // namespace

int windowIndexOf(int deviceCode) {
    // Device codes kDeviceXwin..kDeviceXwin + kWindowSlots - 1 give slots 0..kWindowSlots - 1; any
    // other code (XWND, GL) uses slot 0.
    return deviceCode >= kDeviceXwin && deviceCode < kDeviceXwin + kWindowSlots ? deviceCode - kDeviceXwin : 0;
}

void qqwscrn(int& width, int& height) {
    // The size in pixels of the primary screen, from the screen's device context, which is
    // released again.
    HDC screen = GetDC(nullptr);
    width = GetDeviceCaps(screen, HORZRES);
    height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
}

void qqwframe(LibraryState&, int& frameX, int& frameY, int& caption) {
    // Widths of the sizing frame and the caption height of the system metrics; qqwclamp, qqwsize,
    // qqwpos and qqwcreat use them to turn client sizes into outer window sizes.
    frameX = GetSystemMetrics(SM_CXFRAME);
    frameY = GetSystemMetrics(SM_CYFRAME);
    caption = GetSystemMetrics(SM_CYCAPTION);
}

void qqwclamp(LibraryState& state, int& width, int& height) {
    int sw = 0, sh = 0, fx = 0, fy = 0, c = 0;
    qqwscrn(sw, sh);
    qqwframe(state, fx, fy, c);
    // Shrinks a client size so that the window with its frames and caption fits the screen, e.g.
    // on a 1920 pixel wide screen with a 4 pixel frame a width of 2000 becomes 1912. Sizes that
    // already fit are left alone.
    if (width + 2 * fx > sw) width = sw - 2 * fx;
    if (height + 2 * fy + c > sh) height = sh - 2 * fy - c;
}

void qqwsize(LibraryState& state, int deviceCode, int pageWidthDev, int pageHeightDev, int& width,
             int& height) {
    int sw = 0, sh = 0, fx = 0, fy = 0, c = 0;
    qqwscrn(sw, sh);
    qqwframe(state, fx, fy, c);
    // A page with equal width and height takes the portrait branch.
    const bool largest = deviceCode == kDeviceXwnd;
    // A page without extent has no shape: it is shown square.
    const double aspect = pageWidthDev > 0 && pageHeightDev > 0
                              ? static_cast<double>(pageWidthDev) / static_cast<double>(pageHeightDev)
                              : 1.0;
    // maxHeight is the tallest client area whose window fits the screen height.
    const int maxHeight = sh - c - 2 * fy;
    if (pageWidthDev > pageHeightDev) {
        // Example, page 1500 x 1000 (aspect 1.5) on a 1920 x 1080 screen with 4 pixel frames and a
        // 23 pixel caption: the largest window gets width 1912 and height 1275; that exceeds
        // maxHeight 1049, so height becomes 1049 and width 1574. Any other window gets width 1280
        // and height 853.
        width = largest ? sw - 2 * fx : (2 * sw) / 3;
        height = truncate_half(width / aspect);
        // The largest window must fit the screen in both directions: a wide
        // screen limits a landscape page by its height.
        if (largest && height > maxHeight) {
            height = maxHeight;
            width = truncate_half(aspect * height);
        }
    } else {
        // Portrait pages take their height from the screen (all of it for the largest window, two
        // thirds otherwise) and their width from the aspect ratio.
        height = largest ? maxHeight : (2 * sh) / 3;
        width = truncate_half(aspect * height);
    }
}

void qqwpos(LibraryState& state, int deviceCode, int width, int height, int& x, int& y) {
    int sw = 0, sh = 0, fx = 0, fy = 0, c = 0;
    qqwscrn(sw, sh);
    qqwframe(state, fx, fy, c);
    switch (deviceCode) {
        // The outer window sits at the top right corner of the screen.
        case 73:
            x = sw - width - 2 * fx;
            y = 0;
            break;
        case 74:
            x = 0;
            y = 0;
            break;
        case 75:
            x = 0;
            y = sh - height - 2 * fy - c;
            break;
        case 76:
            // Centred: half the remaining space on each side, less the frame and half the caption.
            x = (sw - width) / 2 - fx;
            y = (sh - height) / 2 - fy - c / 2;
            break;
        case 77:
        case 78:
        case 79: {
            // k is 1, 2 or 3, so these three windows are set off down and to the right in steps of
            // a sixteenth of the screen.
            const int k = deviceCode - 76;
            x = fx + k * sw / 16;
            y = c + fy + k * sh / 16 - 1;
            break;
        }
        default:  // window 1, XWND and GL
            x = sw - width - 2 * fx;
            y = sh - height - 2 * fy - c;
            break;
    }
    // A window larger than the screen would give a negative position; its top left corner is kept
    // on the screen instead.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
}

void qqwtitle(LibraryState& state, HWND window, int slot, int idle) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr || window == nullptr) return;
    char title[kTitleMax];
    // idle 0 marks the window as working; the title carries " GL" only while the driver is in GL
    // mode.
    build_title(title, kTitleMax, ds->glMode, slot + 1, idle == 0);
    SetWindowTextA(window, title);
}

void qqwcreat(LibraryState& state, int slot, int x, int y, int width, int height) {
    DriverState& ds = *driverStateOf(state);
    WindowTable& table = *ds.windowTable;
    int fx = 0, fy = 0, c = 0;
    qqwframe(state, fx, fy, c);
    char title[kTitleMax];
    build_title(title, kTitleMax, ds.glMode, slot + 1, true);
    // The outer size adds the frames and caption to the client size asked for. The library state
    // is passed as the creation parameter, for the window procedure of the registered class.
    HWND window = CreateWindowExA(0, kClassName, title, WS_OVERLAPPEDWINDOW, x, y, width + 2 * fx,
                                  height + c + 2 * fy, nullptr, nullptr, nullptr, &state);
    // The table gets the handle even when it is null, so the caller sees that no window exists.
    table.currentWindow = window;
    if (window == nullptr) {
        error_box("Window cannot be created:");
        return;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
}

void qqwmkbuf(LibraryState& state, HWND window) {
    DriverState& ds = ensureWindowTable(state);
    WindowTable& table = *ds.windowTable;
    WindowSlot& slot = table.slots[table.current];
    HDC windowDc = GetDC(window);
    RECT r{};
    GetClientRect(window, &r);
    POINT corner{r.right, r.bottom};
    // The client corner is turned into logical units of the window's mapping mode, and the back
    // buffer takes that size.
    DPtoLP(windowDc, &corner, 1);
    table.clientWidth = slot.clientWidth = corner.x;
    table.clientHeight = slot.clientHeight = corner.y;
    int bw = corner.x, bh = corner.y;
    if (table.externalMode && table.scrollable) {
        // A scrolling external window gets a back buffer at least as large as the plot, even when
        // its client area is smaller.
        if (bw < ds.pixelWidth) bw = ds.pixelWidth;
        if (bh < ds.pixelHeight) bh = ds.pixelHeight;
    }
    // The OpenGL device gets a back buffer as well: when its context cannot
    // be made the window is served by it like a GDI window.
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, bw, bh);
    // Without a bitmap or a memory context the program cannot draw, so a message box is shown and
    // the message loop is asked to quit.
    if (bitmap == nullptr) {
        qqmsgbox("Cannot create Bitmap", "grvini");
        PostQuitMessage(0);
        return;
    }
    HDC memory = CreateCompatibleDC(windowDc);
    if (memory == nullptr) {
        DeleteObject(bitmap);
        qqmsgbox("Cannot create Bitmap", "grvini");
        PostQuitMessage(0);
        return;
    }
    table.currentBitmap = slot.bitmap = bitmap;
    slot.bitmapWidth = bw;
    slot.bitmapHeight = bh;
    table.drawContext = memory;
    // The bitmap a fresh memory context held is returned here and kept on the first call only.
    HGDIOBJ firstBitmap = SelectObject(memory, bitmap);
    BITMAP info{};
    GetObjectA(bitmap, static_cast<int>(sizeof info), &info);
    table.bitmapInfo = BackBufferInfo{info.bmType, info.bmWidth, info.bmHeight, info.bmWidthBytes, info.bmPlanes,
                                      info.bmBitsPixel};
    // bitsSize is the byte count of the whole bitmap, e.g. 4000 bytes per row times 768 rows gives
    // 3,072,000.
    table.bitsSize = info.bmWidthBytes * info.bmHeight;
    if (table.fontSelected && table.font != nullptr) {
        SelectObject(memory, table.font);
        SetBkMode(memory, TRANSPARENT);
    }
    HGDIOBJ firstPen = SelectObject(memory, table.pen);
    HPALETTE firstPalette = nullptr;
    if ((table.paletteKind == 1 || table.paletteKind == 2) && table.palette != nullptr)
        firstPalette = SelectPalette(memory, table.palette, TRUE);
    SetMapMode(memory, GetMapMode(windowDc));
    slot.memoryContext = memory;
    // Only the first back buffer records the objects its fresh context held; release_slot puts
    // these back into each memory context before deleting it, and qqwclsal clears them so that the
    // next first buffer records them anew.
    if (!table.initialObjectsKept) {
        table.initialObjectsKept = true;
        table.initialPen = firstPen;
        table.initialBitmap = firstBitmap;
        table.initialPalette = firstPalette;
        // The palette kind 3 is left alone here; for the other kinds the system palette use is set
        // back to static and the palette realized once.
        if (table.paletteKind != 3) {
            SetSystemPaletteUse(memory, SYSPAL_NOSTATIC);
            SetSystemPaletteUse(memory, SYSPAL_STATIC);
            RealizePalette(memory);
        }
    }
    if (slot.external) {
        // A caller's window keeps its present content: the back buffer starts as a copy of the
        // client area.
        BitBlt(memory, 0, 0, corner.x, corner.y, windowDc, 0, 0, SRCCOPY);
    } else {
        // With a palette the background is entry 0 of the selected palette; otherwise the RGB of
        // the first stored entry. The whole buffer, including any part beyond the client area, is
        // filled.
        const COLORREF background = (table.paletteKind == 1 || table.paletteKind == 2)
                                        ? PALETTEINDEX(0)
                                        : RGB(table.paletteEntries[0].peRed, table.paletteEntries[0].peGreen,
                                              table.paletteEntries[0].peBlue);
        HBRUSH brush = CreateSolidBrush(background);
        RECT all{0, 0, bw, bh};
        FillRect(memory, &all, brush);
        DeleteObject(brush);
    }
    ReleaseDC(window, windowDc);
}

bool qqwglctx(LibraryState& state, int width, int height, int slot) {
    DriverState& ds = *driverStateOf(state);
    WindowTable& table = *ds.windowTable;
    WindowSlot& s = table.slots[slot];
    // The window's device context stays held as long as the OpenGL context lives; qqwglrel and
    // release_slot release it.
    HDC dc = GetDC(table.currentWindow);
    table.glContextDC = s.glDC = dc;
    PIXELFORMATDESCRIPTOR pfd{};
    // 40 is the size of PIXELFORMATDESCRIPTOR; a double buffered RGBA format with the display's
    // colour depth and a 16 bit depth buffer is asked for.
    pfd.nSize = 40;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<BYTE>(ds.bitsPerPixel);
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;
    // Every failure shows the layer's error number and undoes what was made so far, leaving the
    // slot and the table without context or device context, and gives false, so the caller carries
    // on without GL mode.
    auto fail = [&](const char* text) {
        error_box(text);
        if (s.glContext != nullptr) {
            wglDeleteContext(s.glContext);
            s.glContext = nullptr;
        }
        table.glContext = nullptr;
        if (dc != nullptr) ReleaseDC(table.currentWindow, dc);
        table.glContextDC = s.glDC = nullptr;
        return false;
    };
    const int format = ChoosePixelFormat(dc, &pfd);
    if (format == 0) return fail("Pixel format for OPENGL not available:");
    if (!SetPixelFormat(dc, format, &pfd)) return fail("Can't set pixel format for OPENGL:");
    s.glContext = wglCreateContext(dc);
    table.glContext = s.glContext;
    if (s.glContext == nullptr) return fail("Can't create an OPENGL rendering context:");
    if (!wglMakeCurrent(dc, s.glContext)) return fail("Can't activate the OPENGL rendering context:");
    // The font lists are built only after the context is current.
    gl_font_lists(table, dc);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A pixel projection with the origin at the bottom left: y grows upwards, unlike the GDI back
    // buffer.
    glOrtho(0, width, 0, height, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glDisable(GL_DEPTH_TEST);
    // Drawing is done to the back buffer and read from it; the scissor test is enabled, so a
    // scissor rectangle set elsewhere limits drawing.
    glEnable(GL_SCISSOR_TEST);
    const float c = ds.whiteBackground ? 1.0f : 0.0f;
    glClearColor(c, c, c, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void qqwglrel(LibraryState& state, int slot) {
    DriverState* ds = driverStateOf(state);
    // Only the OpenGL context and its device context are released; the window and its back buffer
    // stay.
    if (ds == nullptr || ds->windowTable == nullptr || slot < 0 || slot >= kWindowSlots) return;
    WindowTable& table = *ds->windowTable;
    WindowSlot& s = table.slots[slot];
    if (s.glContext == nullptr) return;
    if (table.glContext == s.glContext) {
        wglMakeCurrent(nullptr, nullptr);
        table.glContext = nullptr;
        table.glContextDC = nullptr;
    }
    wglDeleteContext(s.glContext);
    ReleaseDC(s.windowHandle, s.glDC);
    s.glContext = nullptr;
    s.glDC = nullptr;
}

void qqwrelsl(LibraryState& state, int slot) {
    DriverState* ds = driverStateOf(state);
    // Slot numbers here are 0-based, unlike the 1-based window numbers of qqwsel, qqwshow and
    // qqwclose.
    if (ds == nullptr || ds->windowTable == nullptr || slot < 0 || slot >= kWindowSlots) return;
    release_slot(*ds, slot, true);
}

void qqwopnw(LibraryState& state, int deviceCode, int pageWidthDev, int pageHeightDev, int windowPlacement,
             int& x, int& y, int& width, int& height, int& clientWidth, int& clientHeight) {
    DriverState& ds = ensureWindowTable(state);
    WindowTable& table = *ds.windowTable;
    // A non-scrolling external window keeps its own size and position; otherwise windowPlacement 0
    // computes the size from the page, any other value clamps the size given, and every value but
    // 1 computes the position.
    const bool externalScrolls = table.externalMode && table.scrollable;
    if (!table.externalMode || externalScrolls) {
        if (windowPlacement != 0)
            qqwclamp(state, width, height);
        else
            qqwsize(state, deviceCode, pageWidthDev, pageHeightDev, width, height);
        if (windowPlacement != 1) qqwpos(state, deviceCode, width, height, x, y);
    }
    const int index = windowIndexOf(deviceCode);
    table.current = index;
    WindowSlot& slot = table.slots[index];
    // Reopening a slot first releases what it still holds, so an open window is destroyed and a
    // new one created in its place.
    if (deviceCode == kDeviceGl) qqwglrel(state, index);
    if (slot.open) qqwrelsl(state, index);
    // Objects of a slot that was closed without being released (a window
    // that failed half way) go as well.
    release_slot(ds, index, true);
    slot.open = true;
    slot.kept = false;
    slot.scrollOn = table.scrollable;
    slot.hidden = false;
    std::free(slot.title);
    slot.title = nullptr;
    // The window that was current before, if still open and without a title set by qqwsettl, gets
    // its idle title.
    if (table.previous != -1 && table.previous != index) {
        const WindowSlot& before = table.slots[table.previous];
        if (before.open && before.title == nullptr && !table.externalMode)
            qqwtitle(state, before.windowHandle, table.previous, 1);
    }
    table.previous = index;
    // Nothing may draw into the window that was current before: the new
    // window's back buffer takes over (or none, when it cannot be made).
    table.drawContext = nullptr;
    table.currentBitmap = nullptr;
    // windowOpening is true only while the window is created or taken over.
    table.windowOpening = true;
    if (!table.externalMode) {
        qqwcreat(state, index, x, y, width, height);
        slot.external = false;
    } else {
        table.currentWindow = table.externalWindow;
        slot.external = true;
    }
    table.windowOpening = false;
    slot.windowHandle = table.currentWindow;
    // Without a window the plot goes on at the size asked for (at least one
    // pixel), so that the page scale stays positive.
    int cw = width > 0 ? width : 1, ch = height > 0 ? height : 1;
    // With a window the plot takes the real client size; a scrolling external window keeps the
    // size asked for, since its back buffer is at least that large.
    if (!externalScrolls && table.currentWindow != nullptr) {
        RECT r{};
        GetClientRect(table.currentWindow, &r);
        cw = r.right - r.left;
        ch = r.bottom - r.top;
    }
    ds.pixelWidth = slot.slotWidth = slot.liveWidth = cw;
    ds.pixelHeight = slot.slotHeight = slot.liveHeight = ch;
    // GL mode is on only when the window exists and the context could be made; otherwise the GL
    // device is served like a GDI window.
    if (deviceCode == kDeviceGl) ds.glMode = table.currentWindow != nullptr && qqwglctx(state, cw, ch, index);
    if (table.externalMode) {
        // Only in external mode is the back buffer made here, after qqwbmrel has been called with
        // the caller's window.
        qqwbmrel(ds, table.externalWindow);
        qqwmkbuf(state, table.currentWindow);
    }
    if (table.requested == table.current) qqwmenu(ds, false);
    // The clip rectangle starts as the whole client area, e.g. 0, 0 to 799, 599 for 800 x 600
    // pixels, and is stored in the slot so that qqwsel can bring it back.
    ds.clipX1 = slot.clip[0] = 0;
    ds.clipY1 = slot.clip[1] = 0;
    ds.clipX2 = slot.clip[2] = cw - 1;
    ds.clipY2 = slot.clip[3] = ch - 1;
    clientWidth = cw;
    clientHeight = ch;
}

void qqwsel(LibraryState& state, int n) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr || ds->windowTable == nullptr || n < 1 || n > kWindowSlots) return;
    WindowTable& table = *ds->windowTable;
    const int index = n - 1;
    // Selecting the current window does nothing, so previous keeps pointing at the window selected
    // before.
    if (index == table.current) return;
    table.previous = table.current;
    table.current = index;
    const WindowSlot& slot = table.slots[index];
    // The table and driver state take the slot's handles, sizes and clip rectangle; a closed slot
    // gives null handles, so nothing draws.
    table.currentWindow = slot.windowHandle;
    table.currentBitmap = slot.bitmap;
    table.drawContext = slot.memoryContext;
    table.clientWidth = slot.clientWidth;
    table.clientHeight = slot.clientHeight;
    ds->pixelWidth = slot.slotWidth;
    ds->pixelHeight = slot.slotHeight;
    ds->clipX1 = slot.clip[0];
    ds->clipY1 = slot.clip[1];
    ds->clipX2 = slot.clip[2];
    ds->clipY2 = slot.clip[3];
    char title[kSelectTitleMax];
    const WindowSlot& left = table.slots[table.previous];
    // Titles set by qqwsettl are left as they are; the automatic ones never carry " GL" here.
    if (left.title == nullptr && left.windowHandle != nullptr) {
        build_title(title, kSelectTitleMax, false, table.previous + 1, false);
        SetWindowTextA(left.windowHandle, title);
    }
    if (slot.title == nullptr && slot.windowHandle != nullptr) {
        build_title(title, kSelectTitleMax, false, n, true);
        SetWindowTextA(slot.windowHandle, title);
    }
    if (ds->glMode) {
        // The row buffer belongs to the context that was current, so it is freed; the new slot's
        // context is made current and its font lists rebuilt.
        std::free(ds->glRowBuffer);
        ds->glRowBuffer = nullptr;
        if (slot.glContext != nullptr && wglMakeCurrent(slot.glDC, slot.glContext)) {
            table.glContext = slot.glContext;
            table.glContextDC = slot.glDC;
            gl_font_lists(table, slot.glDC);
        }
    }
}

void qqwisopn(LibraryState& state, int n, int& open) {
    // Window 0 always counts as open; a kept window counts as closed.
    if (n == 0) {
        open = 1;
        return;
    }
    const WindowTable* table = windowTableOf(state);
    open = table != nullptr && n >= 1 && n <= kWindowSlots && table->slots[n - 1].open && !table->slots[n - 1].kept
               ? 1
               : 0;
}

void qqwshow(LibraryState& state, int n, int hide) {
    WindowTable* table = windowTableOf(state);
    if (table == nullptr || n < 1 || n > kWindowSlots) return;
    WindowSlot& slot = table->slots[n - 1];
    const bool h = hide != 0;
    // ShowWindow is called only when the state changes.
    if (slot.hidden == h) return;
    ShowWindow(slot.windowHandle, h ? SW_HIDE : SW_SHOW);
    slot.hidden = h;
}

void qqwclose(LibraryState& state, int n) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr || ds->windowTable == nullptr || n < 1 || n > kWindowSlots) return;
    WindowTable& table = *ds->windowTable;
    WindowSlot& slot = table.slots[n - 1];
    // After the slot is released, the window numbered requested + 1 is selected, so the table's
    // handles point at a live slot again.
    slot.open = false;
    std::free(slot.title);
    slot.title = nullptr;
    if (slot.glContext != nullptr) {
        std::free(ds->glRowBuffer);
        ds->glRowBuffer = nullptr;
    }
    release_slot(*ds, n - 1, true);
    qqwsel(state, table.requested + 1);
}

void qqwclsal(DriverState& ds) {
    WindowTable* t = ds.windowTable;
    if (t == nullptr) return;
    WindowTable& table = *t;
    for (WindowSlot& slot : table.slots) {
        std::free(slot.title);
        slot.title = nullptr;
    }
    // OpenGL contexts (with the font's display lists of the current one).
    bool hadGl = false;
    // OpenGL windows go first, with the row buffer freed once if any had a context.
    for (int i = 0; i < kWindowSlots; ++i) {
        WindowSlot& slot = table.slots[i];
        if (slot.glContext == nullptr) continue;
        hadGl = true;
        release_slot(ds, i, true);
        slot.open = false;
    }
    if (hadGl) {
        std::free(ds.glRowBuffer);
        ds.glRowBuffer = nullptr;
    }
    // The other windows first, the current one last: destroying the current
    // window is what ends a running page-end loop.
    for (int i = 0; i < kWindowSlots; ++i) {
        WindowSlot& slot = table.slots[i];
        if (!slot.open || slot.external || i == table.current) continue;
        slot.open = false;
        release_slot(ds, i, true);
    }
    WindowSlot& current = table.slots[table.current];
    if (current.open && !current.external) {
        current.open = false;
        release_slot(ds, table.current, true);
    }
    // The font goes once no context holds it any more.
    if (table.fontSelected || table.font != nullptr) {
        if (table.font != nullptr) DeleteObject(table.font);
        table.font = nullptr;
        table.fontSelected = false;
    }
    // In GL mode the palette and pen are kept; releaseWindowTable deletes them.
    if (!ds.glMode && table.initialised) {
        if ((table.paletteKind == 1 || table.paletteKind == 2) && table.palette != nullptr) DeleteObject(table.palette);
        table.palette = nullptr;
        if (table.pen != nullptr) DeleteObject(table.pen);
        table.pen = nullptr;
        table.initialised = false;
    }
    // The window class is unregistered only after every window of this table that is not external
    // has been destroyed.
    if (table.classRegistered) {
        UnregisterClassA(kClassName, nullptr);
        table.classRegistered = false;
    }
    ds.glMode = false;
    table.initialObjectsKept = false;
    table.initialPen = nullptr;
    table.initialBitmap = nullptr;
    table.initialPalette = nullptr;
}

void qqwquit() {
    LibraryState* state = qqthrst();
    if (state == nullptr) return;
    DriverState* ds = driverStateOf(*state);
    if (ds == nullptr || ds->windowTable == nullptr) return;
    // waiting is cleared before the windows are closed.
    ds->windowTable->waiting = false;
    qqwclsal(*ds);
}

void releaseWindowTable(DriverState& ds) {
    WindowTable* table = ds.windowTable;
    if (table == nullptr) return;
    // External slots are released without destroying the caller's windows, and marked closed so
    // that qqwclsal passes them by.
    qqwbmrel(ds, nullptr);
    // Windows the caller gave (external mode) are not ours to destroy, but
    // the back buffers made for them are.
    for (int i = 0; i < kWindowSlots; ++i) {
        if (table->slots[i].external) {
            release_slot(ds, i, false);
            table->slots[i].open = false;
        }
    }
    qqwclsal(ds);
    // After the OpenGL device the palette and pen outlive the windows.
    if (table->palette != nullptr) DeleteObject(table->palette);
    if (table->pen != nullptr) DeleteObject(table->pen);
    table->palette = nullptr;
    table->pen = nullptr;
    table->initialised = false;
    deleteWindowTable(table);
    ds.windowTable = nullptr;
}

void qqwfree(LibraryState& state) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr) return;
    // The record is cleared so that nothing reaches the freed driver state through the library
    // state.
    freeDriverState(ds);
    state.driverRecords[kDriverState] = nullptr;
}

void qqwsettl(LibraryState& state, const char* text) {
    DriverState* ds = driverStateOf(state);
    if (ds == nullptr || ds->windowTable == nullptr) return;
    WindowTable& table = *ds->windowTable;
    WindowSlot& slot = table.slots[table.current];
    // A null text sets an empty title. The text is copied; when memory is missing the old title
    // and window text stay. A slot with its own title is never given the automatic titles.
    const char* t = text != nullptr ? text : "";
    char* copy = static_cast<char*>(std::malloc(std::strlen(t) + 1));
    if (copy == nullptr) return;
    std::strcpy(copy, t);
    std::free(slot.title);
    slot.title = copy;
    SetWindowTextA(table.currentWindow, t);
}

void qqwicon(LibraryState& state, const char* fileName, int& error) {
    // error stays 1 unless the icon file loads; the icon is set on the window class, so it applies
    // to all windows of that class, and is loaded even when no window exists.
    error = 1;
    WindowTable* table = windowTableOf(state);
    if (fileName == nullptr) return;
    const std::string path = platform::host_path(fileName);
    HICON icon = LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE);
    if (icon == nullptr) return;
    error = 0;
    if (table != nullptr && table->currentWindow != nullptr)
        SetClassLongA(table->currentWindow, GCL_HICON, reinterpret_cast<uintptr_t>(icon));
}

}  // namespace plotlib
