/*
 * qqwproc is the message handler of the plot windows. It finds the caller's state, makes the
 * driver records if they are missing, and hands each message to a helper. Waits for the page end,
 * the next page or a cursor input end when PostQuitMessage is called: by mouse button 2, by the
 * chosen wait key (handled as button 2), or by the current window being destroyed. A resize
 * records the live size and screen position for the window callback. When that happens during a
 * wait, the end of the move sends a WM_RBUTTONUP, so the move ends the wait as button 2 would.
 * Arrow keys and Escape are stored in lastKey as small codes, and in key input mode they end the
 * input.
 */
#include "plotlib/screen/window_procedure.h"

#include <algorithm>

#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/cursor_input.h"
#include "plotlib/screen/page_end.h"
#include "plotlib/screen/plot_windows.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

using namespace winlayer;

namespace {

constexpr int kKeyLeft = 1, kKeyUp = 2, kKeyRight = 3, kKeyDown = 4;
constexpr int kKeyButton2 = 6;
constexpr int kKeyEsc = 27;
constexpr uint8_t kInputKey = 4;

// Mouse button 2 on a window, or the wait key handled like it. In the NOMB
// mode the button does nothing, but the chosen key continues and keeps the
// windows, as in NOERASE.
void button2(LibraryState& state, DriverState& ds, HWND window, bool fromKey) {
    // Only the current window reacts. lastKey becomes 6 before anything else, so the caller can
    // tell button 2 from a key.
    WindowTable& table = *ds.windowTable;
    if (window != table.currentWindow) return;
    table.lastKey = kKeyButton2;
    if (table.inputMode != 0) {
        cursorInputButton2(state);
        return;
    }
    // NOERASE ends the wait only while waiting; NOMB does the same, but only when reached through
    // the wait key.
    if (table.nextPageWait) {
        PostQuitMessage(0);
    } else if (table.pageWaitMode == kWaitFull && !table.externalMode) {
        qqwclsal(ds);
    } else if ((table.pageWaitMode == kWaitNoErase || (fromKey && table.pageWaitMode == kWaitNoMb)) &&
               !table.externalMode && table.waiting) {
        PostQuitMessage(0);
    }
}

// Updates the slot owning the window, and only when its size really changed.
void sized(DriverState& ds, HWND window, int width, int height) {
    WindowTable& table = *ds.windowTable;
    for (int i = 0; i < kWindowSlots; ++i) {
        WindowSlot& slot = table.slots[i];
        if (!slot.open || slot.windowHandle != window) continue;
        if (slot.liveWidth == width && slot.liveHeight == height) continue;
        slot.liveWidth = width;
        slot.liveHeight = height;
        if (ds.windowCallback != nullptr) {
            RECT outer{};
            GetWindowRect(window, &outer);
            // The stored position is the window's outer corner moved in by the frame and caption
            // sizes. For example, left 100 with a 4-pixel frame gives screenX 104.
            slot.screenX = outer.left + GetSystemMetrics(SM_CXFRAME);
            slot.screenY = outer.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1;
            // movedWindow holds the 1-based slot number; qqcbwinc reads it and clears it.
            ds.movedWindow = i + 1;
            if (table.waiting) table.resizePending = true;
        }
        return;
    }
}

void closed(LibraryState& state, DriverState& ds, HWND window) {
    WindowTable& table = *ds.windowTable;
    // While a page is drawn the device window's Close item is greyed: a close
    // request that comes all the same does nothing.
    if (!closeEnabled(window)) return;
    // Closing the requested device window closes all windows; any other window closes just its own
    // slots, by 1-based number.
    const WindowSlot& requested = table.slots[table.requested];
    if (requested.open && requested.windowHandle == window) {
        qqwclsal(ds);
        return;
    }
    for (int i = 0; i < kWindowSlots; ++i)
        if (table.slots[i].open && table.slots[i].windowHandle == window) qqwclose(state, i + 1);
}

void scrolled(LibraryState& state, HWND window, UINT message, WPARAM wParam) {
    // Line steps move 1, page steps 10, thumb messages jump to HIWORD(wParam), and top or bottom
    // go to 0 or the range's top.
    const int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
    int lo = 0, hi = 0;
    GetScrollRange(window, bar, &lo, &hi);
    int position = GetScrollPos(window, bar);
    bool moved = true;
    switch (LOWORD(wParam)) {
        case SB_LINEUP: position -= 1; break;
        case SB_LINEDOWN: position += 1; break;
        case SB_PAGEUP: position -= 10; break;
        case SB_PAGEDOWN: position += 10; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: position = HIWORD(wParam); break;
        case SB_TOP: position = 0; break;
        case SB_BOTTOM: position = hi; break;
        default: moved = false; break;
    }
    // The result is kept within 0..hi, with hi below 0 treated as 0. Example: position 5, page up
    // gives -5, which is clamped to 0.
    position = std::clamp(position, 0, std::max(0, hi));
    SetScrollPos(window, bar, position, TRUE);
    // qqwpump runs only when the bar really moved.
    if (moved) qqwpump(state);
}

// Returns true when the key was used, so the default handler is skipped.
bool keyDown(LibraryState& state, DriverState& ds, HWND window, WPARAM key) {
    WindowTable& table = *ds.windowTable;
    int code = 0;
    switch (key) {
        case VK_LEFT: code = kKeyLeft; break;
        case VK_UP: code = kKeyUp; break;
        case VK_RIGHT: code = kKeyRight; break;
        case VK_DOWN: code = kKeyDown; break;
        case VK_ESCAPE: code = kKeyEsc; break;
        default: break;
    }
    if (code != 0) {
        table.lastKey = code;
        // In key input mode, an arrow or Escape on the current window ends the input at once.
        if (table.inputMode == kInputKey && window == table.currentWindow) {
            cursorInputEnd(state);
            return true;
        }
    }
    const bool waitKey = (table.waitKey == kKeyReturn && key == VK_RETURN) ||
                         (table.waitKey == kKeyEscape && key == VK_ESCAPE);
    // The wait key acts as button 2 only outside cursor input.
    if (waitKey && table.inputMode == 0) {
        button2(state, ds, window, true);
        return true;
    }
    return false;
}

}  // namespace

LRESULT qqwproc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LibraryState* found = qqthrst();
    // Without a library state for this thread, the window gets default handling only.
    if (found == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    LibraryState& state = *found;
    DriverState& ds = ensureWindowTable(state);
    WindowTable& table = *ds.windowTable;
    switch (message) {
        case WM_CREATE:
            // The back buffer is made only when the library itself opens the window, not in the
            // external mode.
            if (!table.externalMode && table.windowOpening) qqwmkbuf(state, window);
            return 0;
        case WM_DESTROY:
            // The current window going away ends whatever waits in it: the
            // page end, the next-page wait or a cursor input.
            if (window == table.currentWindow && (table.waiting || table.nextPageWait || table.inputMode != 0))
                PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            // Minimising is ignored, so the zero size it reports never replaces the live size.
            if (wParam != SIZE_MINIMIZED) sized(ds, window, LOWORD(static_cast<uintptr_t>(lParam)),
                                                 HIWORD(static_cast<uintptr_t>(lParam)));
            return 0;
        case WM_EXITSIZEMOVE:
            // Without a pending resize, the end of a move gets default handling.
            if (!table.resizePending) break;
            table.resizePending = false;
            SendMessageA(window, WM_RBUTTONUP, 0, 0);
            return 0;
        case WM_PAINT: paintWindow(state, window); return 0;
        case WM_CLOSE: closed(state, ds, window); return 0;
        case WM_KEYDOWN:
            if (keyDown(state, ds, window, wParam)) return 0;
            break;
        case WM_CHAR:
            // Characters on other windows are ignored; on the current window the character code
            // becomes lastKey.
            if (window != table.currentWindow) break;
            table.lastKey = static_cast<int>(wParam);
            if (table.inputMode == kInputKey) {
                cursorInputEnd(state);
                return 0;
            }
            break;
        case WM_RBUTTONUP: button2(state, ds, window, false); return 0;
        case WM_HSCROLL:
        case WM_VSCROLL: scrolled(state, window, message, wParam); return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            // Mouse moves and left button changes matter only during cursor input in the current
            // window.
            if (window != table.currentWindow || table.inputMode == 0) break;
            cursorInputMouse(state, message, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace plotlib
