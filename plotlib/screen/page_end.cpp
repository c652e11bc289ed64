#include "plotlib/screen/page_end.h"

#include <GL/gl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/plot_windows.h"
#include "plotlib/screen/screen_drawing.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

using namespace winlayer;

namespace {

thread_local WaitEnd lastEnd = WaitEnd::None;
// Depth of qqwpump: a pump run from the window procedure (scrolling) only
// refreshes, so a burst of scroll messages cannot nest one pump per message.
thread_local int pumpDepth = 0;
// Page ends of the program; numbers the window dumps.
std::atomic<int> pagesEnded{0};

bool slotLive(const WindowSlot& slot) { return slot.open && IsWindow(slot.windowHandle); }

bool anySlotOpen(const WindowTable& table) {
    for (const WindowSlot& slot : table.slots)
        if (slot.open) return true;
    return false;
}

// The display went away under open slots (their windows were destroyed
// without the driver): release them, as closing all windows would.
void dropVanishedWindows(DriverState& ds) {
    WindowTable& table = *ds.windowTable;
    for (const WindowSlot& slot : table.slots) {
        if (slot.open && !slot.external && slot.windowHandle != nullptr && !IsWindow(slot.windowHandle)) {
            qqwclsal(ds);
            return;
        }
    }
}

// Copies an OpenGL window's back buffer to its front buffer, which is what
// the window shows; the back buffer stays as it was for further drawing.
void glBackToFront(const WindowSlot& slot) {
    if (!wglMakeCurrent(slot.glDC, slot.glContext)) return;
    glDrawBuffer(GL_FRONT);
    glRasterPos2i(0, 0);
    glCopyPixels(0, 0, slot.slotWidth, slot.slotHeight, GL_COLOR);
    glDrawBuffer(GL_BACK);
}

void glCurrentAgain(const WindowTable& table) {
    if (table.glContext != nullptr) wglMakeCurrent(table.glContextDC, table.glContext);
}

// Copies a slot's back buffer into its window, from the scroll offset.
void blitSlot(HDC target, const WindowSlot& slot) {
    if (slot.memoryContext == nullptr) return;
    int dx = 0, dy = 0;
    scrollOffsets(slot.windowHandle, slot.scrollOn, slot.bitmapWidth, slot.bitmapHeight, slot.clientWidth,
                  slot.clientHeight, dx, dy);
    BitBlt(target, 0, 0, slot.clientWidth, slot.clientHeight, slot.memoryContext, dx, dy, SRCCOPY);
}

void blitSaved(HDC target, const SavedWindowImage& image) {
    int dx = 0, dy = 0;
    scrollOffsets(image.window, image.scrollOn, image.bitmapWidth, image.bitmapHeight, image.clientWidth,
                  image.clientHeight, dx, dy);
    BitBlt(target, 0, 0, image.clientWidth, image.clientHeight, image.memoryContext, dx, dy, SRCCOPY);
}

// Shows every open slot's page in its window: OpenGL windows copy back to
// front, the others get their back buffer.
void showSlots(DriverState& ds) {
    WindowTable& table = *ds.windowTable;
    bool gl = false;
    for (const WindowSlot& slot : table.slots) {
        if (!slotLive(slot)) continue;
        if (slot.glContext != nullptr) {
            glBackToFront(slot);
            gl = true;
            continue;
        }
        HDC dc = GetDC(slot.windowHandle);
        blitSlot(dc, slot);
        ReleaseDC(slot.windowHandle, dc);
    }
    if (gl) {
        glCurrentAgain(table);
        glFlush();
    }
}

// KAVRO_WINDOW_DUMP: every open window's picture of this page as a file.
void dumpWindows(const WindowTable& table, int page) {
    if (dumpDirectory() == nullptr) return;
    presentWindows(true);
    for (int i = 0; i < kWindowSlots; ++i) {
        const WindowSlot& slot = table.slots[i];
        if (slotLive(slot) && !dumpWindow(slot.windowHandle, i + 1, page))
            std::fprintf(stderr, "grvfin: window %d of page %d could not be written to %s\n", i + 1, page,
                         dumpDirectory());
    }
}

// The entries of bitmapWindows hold SavedWindowImage addresses.
SavedWindowImage* entryOf(const DriverState& ds, int i) {
    return reinterpret_cast<SavedWindowImage*>(ds.bitmapWindows[i]);
}

}  // namespace

WaitEnd lastWaitEnd() { return lastEnd; }

std::string pageEndTitle(const DriverState& ds, int value) {
    const WindowTable& table = *ds.windowTable;
    char name[32];
    std::snprintf(name, sizeof name, "%s %d", ds.glMode ? "GRAVEX GL" : "GRAVEX", table.current + 1);
    std::string title = name;
    const int mode = value % 10;
    const int key = value / 10;
    const bool noMb = mode == kWaitNoMb;
    if (value == 2) return title;
    if (mode == kWaitDelay) {
        char delay[64];
        std::snprintf(delay, sizeof delay, " / Delay time %d seconds", value / 10 / 1000);
        return title + delay;
    }
    if (key == kKeyReturn) return title + (noMb ? " / Press RETURN to continue ..." : " / Click MB2 or RETURN to continue ...");
    if (key == kKeyEscape) return title + (noMb ? " / Press ESC to continue ..." : " / Click MB2 or ESC to continue ...");
    return noMb ? title : title + " / Click MB2 to continue ...";
}

WaitEnd runMessageLoop() {
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        if (got < 0 || msg.wParam == kIdleQuit)
            lastEnd = WaitEnd::Idle;
        else if (msg.wParam == kDisplayLost)
            lastEnd = WaitEnd::DisplayLost;
        else
            lastEnd = WaitEnd::Quit;
        return lastEnd;
    }
}

void scrollOffsets(HWND window, bool scrollOn, int bitmapWidth, int bitmapHeight, int clientWidth,
                   int clientHeight, int& dx, int& dy) {
    dx = 0;
    dy = 0;
    if (!scrollOn || !IsWindow(window)) return;
    auto offset = [&](int bar, int extent) {
        int lo = 0, hi = 0;
        if (!GetScrollRange(window, bar, &lo, &hi) || hi == lo) return 0;  // no range: no offset
        const long long p = GetScrollPos(window, bar);
        const long long v = static_cast<long long>(extent) * (p - lo) / (static_cast<long long>(hi) - lo);
        return v < 0 ? 0 : static_cast<int>(v);
    };
    dx = offset(SB_HORZ, bitmapWidth - clientWidth);
    dy = offset(SB_VERT, bitmapHeight - clientHeight);
}

void qqwscrof(DriverState& ds, int* xs, int* ys, int count, int direction) {
    const WindowTable* table = ds.windowTable;
    if (table == nullptr || !table->externalMode || count <= 0 || xs == nullptr || ys == nullptr) return;
    const WindowSlot& slot = table->slots[table->current];
    if (!slot.scrollOn) return;
    int dx = 0, dy = 0;
    scrollOffsets(table->currentWindow, true, slot.bitmapWidth, slot.bitmapHeight, slot.clientWidth,
                  slot.clientHeight, dx, dy);
    if (direction != 0) {
        dx = -dx;
        dy = -dy;
    }
    for (int i = 0; i < count; ++i) {
        xs[i] += dx;
        ys[i] += dy;
    }
}

void qqwmenu(DriverState& ds, bool enable) {
    if (ds.windowTable == nullptr) return;
    HMENU menu = GetSystemMenu(ds.windowTable->currentWindow, FALSE);
    if (menu != nullptr) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

SavedWindowImage* savedWindowImage(const DriverState& ds, int i) {
    if (ds.bitmapWindows == nullptr || i < 0 || i >= ds.bitmapWindowCount) return nullptr;
    return entryOf(ds, i);
}

void qqwbmsav(DriverState& ds, int index) {
    WindowTable* table = ds.windowTable;
    if (table == nullptr || index < 0 || index >= kWindowSlots) return;
    WindowSlot& slot = table->slots[index];
    auto* image = new (std::nothrow) SavedWindowImage{slot.windowHandle,  slot.memoryContext, slot.bitmap,
                                                      slot.clientWidth,   slot.clientHeight,  slot.bitmapWidth,
                                                      slot.bitmapHeight,  slot.scrollOn};
    if (image == nullptr) return;
    int entry = -1;
    for (int i = 0; i < ds.bitmapWindowCount; ++i)
        if (ds.bitmapWindows[i] == nullptr) {
            entry = i;
            break;
        }
    if (entry < 0) {
        auto* grown = static_cast<uint8_t**>(
            std::realloc(ds.bitmapWindows, sizeof(uint8_t*) * static_cast<std::size_t>(ds.bitmapWindowCount + 1)));
        if (grown == nullptr) {
            // No room to keep it: the slot keeps its objects and stays open,
            // so they are released with the slot.
            delete image;
            return;
        }
        ds.bitmapWindows = grown;
        entry = ds.bitmapWindowCount++;
    }
    ds.bitmapWindows[entry] = reinterpret_cast<uint8_t*>(image);
    // The saved context lets go of the driver's shared pen, palette and font,
    // which may be deleted before the image is.
    if (image->memoryContext != nullptr) {
        SelectObject(image->memoryContext, GetStockObject(BLACK_PEN));
        SelectObject(image->memoryContext, GetStockObject(SYSTEM_FONT));
        SelectPalette(image->memoryContext, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
    }
    // The image owns the context and bitmap now.
    slot.memoryContext = nullptr;
    slot.bitmap = nullptr;
    slot.open = false;
}

void qqwbmrel(DriverState& ds, HWND window) {
    if (ds.bitmapWindows == nullptr) return;
    WindowTable* table = ds.windowTable;
    for (int i = 0; i < ds.bitmapWindowCount; ++i) {
        SavedWindowImage* image = entryOf(ds, i);
        if (image == nullptr || (window != nullptr && image->window != window)) continue;
        if (table != nullptr && table->drawContext == image->memoryContext) table->drawContext = nullptr;
        if (table != nullptr && table->currentBitmap == image->bitmap) table->currentBitmap = nullptr;
        if (image->memoryContext != nullptr) DeleteDC(image->memoryContext);
        if (image->bitmap != nullptr) DeleteObject(image->bitmap);
        delete image;
        ds.bitmapWindows[i] = nullptr;
    }
    if (window == nullptr) {
        std::free(ds.bitmapWindows);
        ds.bitmapWindows = nullptr;
        ds.bitmapWindowCount = 0;
    }
}

void qqwendpg(LibraryState& state, int value) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || dsp->windowTable == nullptr) return;
    DriverState& ds = *dsp;
    WindowTable& table = *ds.windowTable;
    lastEnd = WaitEnd::None;
    if (value < 0) value = 0;
    const int mode = value % 10;
    int delay = 0;
    table.pageWaitMode = static_cast<uint8_t>(mode);
    if (mode == kWaitDelay)
        delay = value / 10;
    else
        table.waitKey = static_cast<uint8_t>(value / 10);

    // The pending polyline.
    qqwline(state, 0, 0, 3);
    qqwflush(state, 1);
    // A clip rectangle pushed for metafile output.
    if (ds.clipSaved && !ds.glMode && state.driverRecords[kWmfState] != nullptr && table.drawContext != nullptr)
        RestoreDC(table.drawContext, table.clipSaveId);

    dropVanishedWindows(ds);
    showSlots(ds);
    // The finished page goes to the display now: a program that does not
    // wait here (NOHOLD, a delay of 0) may next sit in a console read, where
    // nothing would show the drawing of the last moments.
    presentWindows(true);
    dumpWindows(table, ++pagesEnded);

    if (table.current != table.requested) qqwsel(state, table.requested + 1);
    qqwmenu(ds, true);
    // The title tells how to continue, unless the program gave its own.
    if (table.slots[table.current].title == nullptr && !table.externalMode && IsWindow(table.currentWindow))
        SetWindowTextA(table.currentWindow, pageEndTitle(ds, value).c_str());

    if (table.externalMode) {
        for (int i = 0; i < kWindowSlots; ++i)
            if (table.slots[i].open && table.slots[i].external) qqwbmsav(ds, i);
    }
    std::free(ds.alphaBuffer);
    ds.alphaBuffer = nullptr;
    table.windowOpening = false;

    if (mode == kWaitNone || table.externalMode) {
        // The windows stay and repaint their last image from the back
        // buffer, which stays in its memory context for that.
        for (WindowSlot& slot : table.slots)
            if (slot.open && !slot.external) slot.kept = true;
    } else if (!slotLive(table.slots[table.current])) {
        // No window to wait in (its creation failed, or the display went
        // away): no quit message would ever come, so the page ends at once.
        if (mode == kWaitFull || mode == kWaitNoHold || mode == kWaitDelay) qqwclsal(ds);
    } else {
        table.waiting = true;
        if (mode == kWaitNoHold || table.slots[table.current].hidden) qqwclsal(ds);
        if (mode == kWaitDelay) {
            Sleep(static_cast<DWORD>(delay));
            qqwclsal(ds);
        }
        const WaitEnd end = runMessageLoop();
        table.waiting = false;
        // Without a user (headless, or nothing more can come) FULL continues
        // by closing, the other modes keep the windows.
        if (end != WaitEnd::Quit && table.pageWaitMode == kWaitFull) qqwclsal(ds);
        dropVanishedWindows(ds);
    }
    table.pageWaitMode = kPageWaitIdle;
}

void qqwpump(LibraryState& state) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || dsp->windowTable == nullptr) return;
    DriverState& ds = *dsp;
    WindowTable& table = *ds.windowTable;
    if (!anySlotOpen(table) && ds.bitmapWindowCount == 0) return;
    qqwflush(state, 1);
    bool painted = false;
    if (pumpDepth == 0 && GetQueueStatus(QS_ALLINPUT) != 0) {
        ++pumpDepth;
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_PAINT) painted = true;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        --pumpDepth;
    }
    if (painted) return;
    for (int i = 0; i < ds.bitmapWindowCount; ++i) {
        const SavedWindowImage* image = entryOf(ds, i);
        if (image == nullptr || !IsWindow(image->window)) continue;
        HDC dc = GetDC(image->window);
        blitSaved(dc, *image);
        ReleaseDC(image->window, dc);
    }
    showSlots(ds);
}

void paintWindow(LibraryState& state, HWND window) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || dsp->windowTable == nullptr) {
        ValidateRect(window, nullptr);
        return;
    }
    DriverState& ds = *dsp;
    WindowTable& table = *ds.windowTable;
    const WindowSlot* slot = nullptr;
    for (const WindowSlot& s : table.slots)
        if (s.open && s.windowHandle == window) {
            slot = &s;
            break;
        }
    if (slot != nullptr && slot->glContext != nullptr) {
        glBackToFront(*slot);
        glCurrentAgain(table);
        glFlush();
        ValidateRect(window, nullptr);
        return;
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    if (slot != nullptr) blitSlot(dc, *slot);
    for (int i = 0; i < ds.bitmapWindowCount; ++i) {
        const SavedWindowImage* image = entryOf(ds, i);
        if (image != nullptr && image->window == window) blitSaved(dc, *image);
    }
    EndPaint(window, &ps);
}

void qqwnxtpg(LibraryState& state) {
    DriverState* dsp = driverStateOf(state);
    if (dsp == nullptr || dsp->windowTable == nullptr) return;
    DriverState& ds = *dsp;
    WindowTable& table = *ds.windowTable;
    lastEnd = WaitEnd::None;
    const WindowSlot& slot = table.slots[table.current];
    // No window to click in: a wait would never end.
    if (!slotLive(slot)) return;
    char title[64];
    std::snprintf(title, sizeof title, "GRAVEX %d / Click MB2 for next page ...", table.current + 1);
    SetWindowTextA(table.currentWindow, title);
    qqwflush(state, 1);
    // A hidden window cannot be clicked: no wait then either.
    if (!slot.hidden) {
        InvalidateRect(table.currentWindow, nullptr, FALSE);
        UpdateWindow(table.currentWindow);
        table.nextPageWait = true;
        runMessageLoop();
        table.nextPageWait = false;
    }
    const WindowSlot& after = table.slots[table.current];
    if (!IsWindow(table.currentWindow)) return;
    if (after.title != nullptr) {
        SetWindowTextA(table.currentWindow, after.title);
    } else {
        std::snprintf(title, sizeof title, "GRAVEX %d", table.current + 1);
        SetWindowTextA(table.currentWindow, title);
    }
}

void qqnxtpg(LibraryState& state, int window) { qqwnxtpg(state); }

void qqwmb2(LibraryState& state) {
    const WindowTable* table = windowTableOf(state);
    if (table == nullptr || !table->initialised || !table->slots[table->current].open) return;
    SendMessageA(table->currentWindow, WM_RBUTTONUP, 0, 0);
}

}  // namespace plotlib
