// Screen, classes, windows, the message queue and the small services.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/window/internal.h"

namespace winlayer {

namespace {

// Width in pixels of each window border; client size, client-to-screen offsets and SM_CXFRAME /
// SM_CYFRAME all use this one value.
constexpr int kFrame = 4;
// Height in pixels of the caption bar above the client area. The caption is counted once, and the
// frame is counted on both sides.
constexpr int kCaption = 23;

// Each thread keeps its own error code, so a SetLastError on one thread never changes what
// GetLastError returns on another.
thread_local DWORD lastError = 0;

// Posted input and posted messages wait in arrival order. WM_QUIT is not queued: it is a flag with
// its code, so several PostQuitMessage calls leave one pending quit carrying the last code.
struct Queue {
    std::deque<MSG> messages;
    bool quitPosted = false;
    int quitCode = 0;
};

Queue& queue() {
    // Allocated and never freed, so the queue stays usable from code that runs during static
    // destruction.
    static auto* q = new Queue;
    return *q;
}

// Never destroyed: the records stay reachable until the process ends.
std::vector<WindowClass*>& classes() {
    static auto* list = new std::vector<WindowClass*>;
    return *list;
}

// Matching ignores case, so "Main" and "MAIN" find the same record. A null name finds nothing
// instead of being compared.
WindowClass* findClass(const char* name) {
    if (name == nullptr) return nullptr;
    for (WindowClass* c : classes())
        if (strcasecmp(c->name.c_str(), name) == 0) return c;
    return nullptr;
}

DWORD now() {
    using namespace std::chrono;
    // The result is cut to 32 bits and wraps. Callers that compare times subtract them as unsigned
    // values, which stays correct across the wrap.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool parseScreen(const char* text, ScreenInfo& info) {
    if (text == nullptr || *text == '\0') return false;
    int w = 0, h = 0, d = 0;
    char extra = 0;
    // The trailing %c only fills when text follows the depth, which makes the count 4. So
    // "800x600x32" is accepted and "800x600x32px" is rejected.
    if (std::sscanf(text, "%dx%dx%d%c", &w, &h, &d, &extra) != 3) return false;
    // Both sides must fall in 64..16384. For example, 63x600 fails here and info is left
    // unchanged.
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
    if (d != 32 && d != 8 && d != 4) return false;
    info.width = w;
    info.height = h;
    info.bitsPerPixel = d;
    return true;
}

struct Cursors {
    CursorShape* arrow;
    CursorShape* cross;
    CursorShape* upArrow;
    CursorShape* application;
};

HCURSOR currentCursor = nullptr;
HWND captureWindow = nullptr;
int cursorX = 0, cursorY = 0;

// The message a filter admits.
bool admits(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
    // A null hwnd filter admits messages for any window, including thread messages posted with a
    // null hwnd.
    if (hwnd != nullptr && m.hwnd != hwnd) return false;
    // A 0..0 range means no range filter. Otherwise both bounds are inclusive.
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

// Takes the next message for GetMessageA / PeekMessageA: queued messages
// first, then the quit message, then a WM_PAINT for an invalid window.
bool takeMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, bool remove) {
    Queue& q = queue();
    // The first admitted message in queue order is taken, so a filter can pull a later message
    // ahead of earlier ones that it skips.
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
        if (!admits(*it, hwnd, lo, hi)) continue;
        *msg = *it;
        // With remove false (peeking), the message stays queued and the same one is returned again
        // next time.
        if (remove) q.messages.erase(it);
        return true;
    }
    // A pending quit is reported only once no queued message is admitted. It is not checked
    // against the filter.
    if (q.quitPosted) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, now(), {cursorX, cursorY}, 0};
        if (remove) q.quitPosted = false;
        return true;
    }
    // Paint is produced on demand and never queued. The window stays invalid here, so the caller
    // decides when to clear the flag; otherwise every call would yield WM_PAINT again.
    for (Window* w : windows()) {
        if (!w->invalid || (hwnd != nullptr && w != hwnd)) continue;
        MSG paint{w, WM_PAINT, 0, 0, now(), {cursorX, cursorY}, 0};
        if (!admits(paint, hwnd, lo, hi)) continue;
        *msg = paint;
        return true;
    }
    return false;
}

}  // namespace

// ---- screen ----

namespace {

ScreenInfo readScreen() {
    // Defaults used headless: 1920x1080 at 32 bits. headless starts true and is only cleared once
    // the display actually starts.
    ScreenInfo s{1920, 1080, 32, true};
    const char* h = std::getenv("KAVRO_HEADLESS");
    const char* display = std::getenv("DISPLAY");
    // Headless is requested by KAVRO_HEADLESS=1, or when DISPLAY is unset or empty.
    const bool wantHeadless = (h != nullptr && std::strcmp(h, "1") == 0) || display == nullptr || *display == '\0';
    ScreenInfo given = s;
    const char* wanted = std::getenv("KAVRO_SCREEN");
    const bool sized = parseScreen(wanted, given);
    // A malformed KAVRO_SCREEN only gets a warning. The defaults or the display's values then
    // stand.
    if (!sized && wanted != nullptr && *wanted != '\0')
        std::fprintf(stderr, "KAVRO_SCREEN=%s ignored: expected WIDTHxHEIGHTxDEPTH, sizes 64 to 16384, depth 32, 8 or 4\n",
                     wanted);
    // If the display fails to start, the screen stays headless even though a display was
    // requested.
    if (!wantHeadless && displayStart()) {
        s.headless = false;
        displayScreen(s.width, s.height);
    }
    // A valid KAVRO_SCREEN is applied last, so it overrides both the defaults and anything set by
    // the display.
    if (sized) {
        s.width = given.width;
        s.height = given.height;
        s.bitsPerPixel = given.bitsPerPixel;
    }
    return s;
}

bool screenRead = false;
ScreenInfo screen{};

}  // namespace

const ScreenInfo& screenInfo() {
    // Read lazily on first use. After that every call returns the cached value until reloadScreen
    // clears the flag.
    if (!screenRead) {
        screen = readScreen();
        screenRead = true;
    }
    return screen;
}

bool reloadScreen() {
    // Refused while any window exists, because existing windows hold images sized with the old
    // bytes per pixel.
    if (!windows().empty()) return false;
    if (!headless()) displayForgetLoss();
    screenRead = false;
    // Re-reads the environment and the display now instead of waiting for the next query.
    screenInfo();
    resetSystemPalette();
    return true;
}

bool headless() { return screenInfo().headless; }

// Every depth above 8 is stored in 4 bytes. Depths 8 and 4 each take one byte per pixel.
int bytesPerPixel() { return screenInfo().bitsPerPixel > 8 ? 4 : 1; }

std::vector<Window*>& windows() {
    static auto* list = new std::vector<Window*>;
    return *list;
}

// A handle is valid only while its pointer is in the list. A destroyed window's pointer is absent,
// so checking never reads freed memory.
bool validWindow(HWND hwnd) {
    if (hwnd == nullptr) return false;
    const auto& list = windows();
    return std::find(list.begin(), list.end(), hwnd) != list.end();
}

int windowCount() { return static_cast<int>(windows().size()); }

void markDirty(HWND hwnd) {
    if (!validWindow(hwnd)) return;
    hwnd->dirty = true;
    // Non-forced, so repeated marks within the throttle window only set the flag.
    presentWindows(false);
}

void presentWindows(bool force) {
    if (headless()) {
        // Nothing is shown headless, so pending pictures are simply dropped.
        for (Window* w : windows()) w->dirty = false;
        return;
    }
    static DWORD last = 0;
    const DWORD t = now();
    // Unforced presents happen at most about every 16 ms. For example, with last 1000, a call at
    // 1010 returns early and one at 1016 presents.
    if (!force && t - last < 16) return;
    last = t;
    for (Window* w : windows()) {
        if (!w->dirty) continue;
        w->dirty = false;
        // Still showing the one before: this picture goes at a later call.
        if (w->visible && !displayPresent(*w, force)) w->dirty = true;
    }
}

// ---- classes ----

ATOM RegisterClassA(const WNDCLASSA* wc) {
    // The class name and the window procedure are both required, because lookup and SendMessageA
    // rely on them.
    if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (findClass(wc->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto* c = new WindowClass{wc->lpszClassName, wc->style, wc->lpfnWndProc, wc->hIcon, wc->hCursor,
                              wc->hbrBackground};
    classes().push_back(c);
    // Atoms start at 0xC000 plus the list size, so the first class registered gets 0xC001.
    return static_cast<ATOM>(0xC000 + classes().size());
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
    WindowClass* c = findClass(className);
    if (c == nullptr) return FALSE;
    // A class is kept while any window still points at it, since SendMessageA calls through the
    // class procedure.
    for (Window* w : windows())
        if (w->cls == c) return FALSE;  // still in use
    auto& list = classes();
    list.erase(std::find(list.begin(), list.end(), c));
    delete c;
    return TRUE;
}

uintptr_t SetClassLongA(HWND hwnd, int index, uintptr_t value) {
    if (!validWindow(hwnd)) return 0;
    WindowClass* c = hwnd->cls;
    uintptr_t old = 0;
    // Only the cursor and icon slots exist. Any other index changes nothing and returns 0.
    if (index == GCL_HCURSOR) {
        old = reinterpret_cast<uintptr_t>(c->cursor);
        // The change is made on the shared class record, so it applies to every window of that
        // class.
        c->cursor = reinterpret_cast<HCURSOR>(value);
    } else if (index == GCL_HICON) {
        old = reinterpret_cast<uintptr_t>(c->icon);
        c->icon = reinterpret_cast<HICON>(value);
    }
    return old;
}

uintptr_t GetClassLongA(HWND hwnd, int index) {
    if (!validWindow(hwnd)) return 0;
    if (index == GCL_HCURSOR) return reinterpret_cast<uintptr_t>(hwnd->cls->cursor);
    if (index == GCL_HICON) return reinterpret_cast<uintptr_t>(hwnd->cls->icon);
    return 0;
}

// ---- windows ----

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    WindowClass* c = findClass(className);
    if (c == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // Client size is the outer size minus both frames and the caption. For example, 640x480 gives
    // 632 by 449.
    const int cw = width - 2 * kFrame, ch = height - kCaption - 2 * kFrame;
    if (width < 0 || height < 0 || cw > 32767 || ch > 32767) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto* w = new (std::nothrow) Window{};
    if (w == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    w->cls = c;
    w->title = title != nullptr ? title : "";
    w->style = style;
    w->x = x;
    w->y = y;
    w->outerWidth = width;
    w->outerHeight = height;
    // A window smaller than its decorations gets a zero-sized client area, not a negative one.
    w->clientWidth = std::max(0, cw);
    w->clientHeight = std::max(0, ch);
    w->menu.window = w;
    // The image has no row padding: a 632-wide client at 32 bits has 2528-byte rows.
    w->rowBytes = w->clientWidth * bytesPerPixel();
    try {
        w->image.assign(static_cast<size_t>(w->rowBytes) * static_cast<size_t>(w->clientHeight), 0);
    } catch (const std::bad_alloc&) {
        delete w;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The class background is used only when it is a brush; any other object, or none, means
    // white.
    const COLORREF bg = (c->background != nullptr && c->background->kind == ObjectKind::Brush)
                            ? c->background->colour
                            : RGB(255, 255, 255);
    fillImage(w->image, bg);
    w->dc.kind = DeviceContext::OfWindow;
    w->dc.window = w;
    w->dc.pen = GetStockObject(BLACK_PEN);
    w->dc.brush = GetStockObject(WHITE_BRUSH);
    w->dc.font = GetStockObject(SYSTEM_FONT);
    w->dc.palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    // The window is listed before WM_CREATE, so SendMessageA and validWindow accept it inside the
    // create handler.
    windows().push_back(w);
    if (!headless()) displayCreate(*w);
    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, style, title, className, exStyle};
    // A create handler returning -1 cancels creation. The window is destroyed, which also sends
    // WM_DESTROY, and null is returned.
    if (SendMessageA(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(w);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return w;
}

BOOL DestroyWindow(HWND hwnd) {
    if (!validWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Sent while the window is still listed, so the procedure can still query and use it.
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    auto& list = windows();
    auto it = std::find(list.begin(), list.end(), hwnd);
    // The handler may have destroyed this window itself. It is already freed then, so nothing more
    // may touch it.
    if (it == list.end()) return TRUE;  // destroyed while handling WM_DESTROY
    list.erase(it);
    auto& msgs = queue().messages;
    // Queued messages for this window are dropped, so no later dispatch sees the freed pointer.
    msgs.erase(std::remove_if(msgs.begin(), msgs.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
               msgs.end());
    if (captureWindow == hwnd) captureWindow = nullptr;
    if (hwnd->glContext != nullptr) wglDeleteContext(hwnd->glContext);
    if (!headless()) displayDestroy(*hwnd);
    delete hwnd;
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return validWindow(hwnd) ? TRUE : FALSE; }

BOOL ShowWindow(HWND hwnd, int cmd) {
    if (!validWindow(hwnd)) return FALSE;
    const BOOL was = hwnd->visible ? TRUE : FALSE;
    // Every command except SW_HIDE shows the window. Showing also invalidates it, so a WM_PAINT
    // follows.
    hwnd->visible = cmd != SW_HIDE;
    if (!headless()) displayShow(*hwnd, hwnd->visible);
    if (hwnd->visible) hwnd->invalid = true;
    return was;
}

BOOL IsWindowVisible(HWND hwnd) { return validWindow(hwnd) && hwnd->visible ? TRUE : FALSE; }

BOOL SetForegroundWindow(HWND hwnd) { return validWindow(hwnd) ? TRUE : FALSE; }

HWND SetFocus(HWND hwnd) {
    // The previous focus is reported only if that window still exists. A stale handle reads as
    // null.
    static HWND focus = nullptr;
    HWND old = validWindow(focus) ? focus : nullptr;
    if (validWindow(hwnd)) focus = hwnd;
    return old;
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
    if (!validWindow(hwnd)) return FALSE;
    hwnd->title = text != nullptr ? text : "";
    if (!headless()) displayTitle(*hwnd);
    return TRUE;
}

int GetWindowTextA(HWND hwnd, char* text, int max) {
    if (!validWindow(hwnd) || text == nullptr || max <= 0) return 0;
    // Copies at most max-1 characters and always terminates. For example, max 5 with "Hello world"
    // copies "Hell" and returns 4.
    const int n = std::min<int>(max - 1, static_cast<int>(hwnd->title.size()));
    std::memcpy(text, hwnd->title.data(), static_cast<size_t>(n));
    text[n] = '\0';
    return n;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (!validWindow(hwnd) || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, hwnd->clientWidth, hwnd->clientHeight};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (!validWindow(hwnd) || rect == nullptr) return FALSE;
    *rect = RECT{hwnd->x, hwnd->y, hwnd->x + hwnd->outerWidth, hwnd->y + hwnd->outerHeight};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
    if (!validWindow(hwnd) || p == nullptr) return FALSE;
    // Shifts past the left frame, and vertically past the top frame and the caption. A client
    // origin at window (100,50) maps to (104,77).
    p->x += hwnd->x + kFrame;
    p->y += hwnd->y + kFrame + kCaption;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
    if (!validWindow(hwnd) || p == nullptr) return FALSE;
    p->x -= hwnd->x + kFrame;
    p->y -= hwnd->y + kFrame + kCaption;
    return TRUE;
}

// The rectangle and erase flag are ignored; the whole window becomes invalid. A null handle
// invalidates every window.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    if (hwnd == nullptr) {
        for (Window* w : windows()) w->invalid = true;
        return TRUE;
    }
    if (!validWindow(hwnd)) return FALSE;
    hwnd->invalid = true;
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
    if (!validWindow(hwnd)) return FALSE;
    hwnd->invalid = false;
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!validWindow(hwnd)) return FALSE;
    // The flag is cleared before sending, so a paint handler that invalidates again schedules
    // another WM_PAINT.
    if (hwnd->invalid) {
        hwnd->invalid = false;
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!validWindow(hwnd)) return nullptr;
    hwnd->invalid = false;
    // The paint rectangle is always the whole client area, with erase reported as FALSE.
    if (ps != nullptr) *ps = PAINTSTRUCT{&hwnd->dc, FALSE, RECT{0, 0, hwnd->clientWidth, hwnd->clientHeight}};
    return &hwnd->dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) { return validWindow(hwnd) ? TRUE : FALSE; }

// ---- queue ----

void postInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned character) {
    // Only mouse messages move the cursor. Their lParam holds client coordinates, which are
    // converted to screen coordinates and stamped on this and later messages.
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
        message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (ClientToScreen(hwnd, &p)) {
            cursorX = p.x;
            cursorY = p.y;
        }
    }
    queue().messages.push_back(MSG{hwnd, message, wParam, lParam, now(), {cursorX, cursorY}, character});
}

void displayClosedAll() {
    while (!windows().empty()) DestroyWindow(windows().back());
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
    if (msg == nullptr || (hwnd != nullptr && !validWindow(hwnd))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    for (;;) {
        if (!headless()) displayPump(0);
        // Pumping the display can run handlers that destroy the filtered window.
        if (hwnd != nullptr && !validWindow(hwnd)) {  // destroyed while waiting for it
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        if (takeMessage(msg, hwnd, lo, hi, true)) {
            // Taking a WM_PAINT validates the window here, since takeMessage leaves the flag set.
            if (msg->message == WM_PAINT) msg->hwnd->invalid = false;
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Nothing queued: headless, with the display gone, or with no window
        // left that could receive input, nothing will come.
        WPARAM idle = 0;
        // Headless, nothing can arrive except what the program posts itself, so an empty queue
        // ends the loop with WM_QUIT carrying kIdleQuit instead of blocking forever.
        if (headless() || windows().empty()) idle = kIdleQuit;
        // A lost display is checked after the idle case, so it overrides it and the program
        // receives kDisplayLost.
        if (!headless() && displayLost()) idle = kDisplayLost;
        if (idle != 0) {
            *msg = MSG{nullptr, WM_QUIT, idle, 0, now(), {cursorX, cursorY}, 0};
            return FALSE;
        }
        // The program waits for its user now: the display first shows
        // everything it was given.
        presentWindows(true);
        displayFlush();
        // Waits up to 50 ms for display events before looking at the queue again.
        displayPump(50);
    }
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT remove) {
    if (msg == nullptr) return FALSE;
    if (!headless()) displayPump(0);
    presentWindows(false);
    // Only the PM_REMOVE bit decides removal. Other flag bits are ignored.
    if (!takeMessage(msg, hwnd, lo, hi, (remove & PM_REMOVE) != 0)) return FALSE;
    if (msg->message == WM_PAINT && (remove & PM_REMOVE) != 0) msg->hwnd->invalid = false;
    return TRUE;
}

DWORD GetQueueStatus(UINT) {
    if (!headless()) displayPump(0);
    Queue& q = queue();
    DWORD bits = 0;
    if (!q.messages.empty()) bits |= 0x0008;  // posted messages
    // A pending quit counts as posted, the same as a queued message.
    if (q.quitPosted) bits |= 0x0008;
    for (Window* w : windows())
        if (w->invalid) bits |= 0x0020;
    // The same bits are placed in both halves, so the current and the new status read alike.
    return (bits << 16) | bits;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd != nullptr && !validWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Messages go through the input path, so mouse messages posted by the program also move the
    // stored cursor position.
    postInput(hwnd, message, wParam, lParam, 0);
    return TRUE;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Calls the procedure directly without queueing. An invalid window yields 0.
    if (!validWindow(hwnd)) return 0;
    return hwnd->cls->proc(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int code) {
    queue().quitPosted = true;
    queue().quitCode = code;
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
    unsigned c = msg->character;
    // A key that already carries a character keeps it. Otherwise only Enter, Escape, Backspace,
    // Tab, Space, digits and letters map. Letters become lower case, so 'Q' gives 'q'.
    if (c == 0) {
        const WPARAM k = msg->wParam;
        if (k == VK_RETURN || k == VK_ESCAPE || k == VK_BACK || k == VK_TAB || k == VK_SPACE ||
            (k >= '0' && k <= '9'))
            c = static_cast<unsigned>(k);
        else if (k >= 'A' && k <= 'Z')
            c = static_cast<unsigned>(k - 'A' + 'a');
    }
    if (c == 0) return FALSE;
    // Placed at the front, so the next GetMessageA returns this WM_CHAR before anything already
    // queued.
    queue().messages.push_front(MSG{msg->hwnd, WM_CHAR, c, msg->lParam, msg->time, msg->pt, 0});
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr || !validWindow(msg->hwnd)) return 0;
    return msg->hwnd->cls->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM, LPARAM) {
    // Close destroys the window only when the program's procedure hands WM_CLOSE on to here.
    if (message == WM_CLOSE) DestroyWindow(hwnd);
    if (message == WM_PAINT) ValidateRect(hwnd, nullptr);
    return 0;
}

// ---- system menu ----

HMENU GetSystemMenu(HWND hwnd, BOOL) { return validWindow(hwnd) ? &hwnd->menu : nullptr; }

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    if (menu == nullptr || !validWindow(menu->window) || item != SC_CLOSE) return -1;
    const int old = menu->closeEnabled ? MF_ENABLED : MF_GRAYED;
    // Any flag without the grayed bit enables close. The previous state is returned as MF_ENABLED
    // or MF_GRAYED.
    menu->closeEnabled = (flags & MF_GRAYED) == 0;
    return old;
}

bool closeEnabled(HWND hwnd) { return validWindow(hwnd) && hwnd->menu.closeEnabled; }

// ---- cursors and icons ----

struct CursorShape {
    uintptr_t id;
};

namespace {
// Each cursor carries its own resource id, which cursorShape hands to the display.
CursorShape arrowCursor{IDC_ARROW}, crossCursor{IDC_CROSS}, upCursor{IDC_UPARROW};
CursorShape applicationIcon{0};
}  // namespace

HCURSOR LoadCursorA(HINSTANCE, uintptr_t id) {
    switch (id) {
        // Only these three ids load. Any other id gives null, which cursorShape turns into 0.
        case IDC_ARROW: return &arrowCursor;
        case IDC_CROSS: return &crossCursor;
        case IDC_UPARROW: return &upCursor;
        default: return nullptr;
    }
}

HICON LoadIconA(HINSTANCE, uintptr_t id) { return id == IDI_APPLICATION ? &applicationIcon : nullptr; }

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = currentCursor;
    // Only the handle is stored; the displayed shape is not changed here.
    currentCursor = cursor;
    return old;
}

HCURSOR GetCursor() { return currentCursor; }

uintptr_t cursorShape(HCURSOR cursor) { return cursor != nullptr ? cursor->id : 0; }

BOOL GetCursorPos(POINT* p) {
    if (p == nullptr) return FALSE;
    // With a display, the stored position is first refreshed from the real mouse position.
    if (!headless()) displayMousePosition(cursorX, cursorY);
    *p = POINT{cursorX, cursorY};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    cursorX = x;
    cursorY = y;
    if (!headless()) {
        for (Window* w : windows()) {
            POINT p{x, y};
            ScreenToClient(w, &p);
            // Warps into the first listed window whose client area contains the point. Screen
            // (104,77) with a window at (100,50) lands on client (0,0).
            if (p.x >= 0 && p.y >= 0 && p.x < w->clientWidth && p.y < w->clientHeight) {
                displayWarpMouse(*w, p.x, p.y);
                break;
            }
        }
    }
    return TRUE;
}

HWND SetCapture(HWND hwnd) {
    HWND old = captureWindow;
    // An invalid handle clears the capture and tells the display it has ended.
    captureWindow = validWindow(hwnd) ? hwnd : nullptr;
    if (!headless()) displayCapture(captureWindow != nullptr);
    return old;
}

BOOL ReleaseCapture() {
    captureWindow = nullptr;
    if (!headless()) displayCapture(false);
    return TRUE;
}

HWND GetCapture() { return validWindow(captureWindow) ? captureWindow : nullptr; }

namespace {
struct LoadedIcon : CursorShape {};
}  // namespace

HICON LoadImageA(HINSTANCE, const char* name, UINT type, int, int, UINT flags) {
    // Loads only icons, and only from a file; resources and other image types return null.
    if (name == nullptr || type != IMAGE_ICON || (flags & LR_LOADFROMFILE) == 0) return nullptr;
    std::ifstream in(name, std::ios::binary);
    if (!in) return nullptr;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(data[at])) |
                                       (static_cast<unsigned>(static_cast<uint8_t>(data[at + 1])) << 8); };
    // Widened to 64 bits so that offset plus size in the check below cannot wrap.
    auto u32 = [&](size_t at) { return static_cast<uint64_t>(u16(at)) | (static_cast<uint64_t>(u16(at + 2)) << 16); };
    // The header must be reserved 0, type 1, and at least one entry.
    if (data.size() < 6 || u16(0) != 0 || u16(2) != 1 || u16(4) == 0) return nullptr;
    const size_t count = u16(4);
    // Each directory entry is 16 bytes after the 6-byte header. For example, 3 entries need at
    // least 54 bytes.
    if (data.size() < 6 + 16 * count) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * i;
        const uint64_t size = u32(e + 8), offset = u32(e + 12);
        // Each entry's image must be non-empty and lie fully within the file. One bad entry
        // rejects the whole file.
        if (size == 0 || offset + size > data.size()) return nullptr;
    }
    // One shape for every loaded icon: the layer shows no icons, it only
    // tells a loadable file from another.
    static LoadedIcon icon;
    icon.id = 1;
    return &icon;
}

// ---- scroll bars ----

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
    if (!validWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return 0;
    ScrollInfo& s = hwnd->scroll[bar];
    const int old = s.pos;
    // The bounds are ordered first, so a reversed range still clamps. With min 10 and max 0, a
    // position of 15 becomes 10.
    s.pos = std::clamp(pos, std::min(s.min, s.max), std::max(s.min, s.max));
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    if (!validWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return 0;
    return hwnd->scroll[bar].pos;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL) {
    if (!validWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
    ScrollInfo& s = hwnd->scroll[bar];
    s.min = min;
    s.max = max;
    // Narrowing the range pulls the current position inside it.
    s.pos = std::clamp(s.pos, std::min(min, max), std::max(min, max));
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    if (!validWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT) || min == nullptr || max == nullptr)
        return FALSE;
    *min = hwnd->scroll[bar].min;
    *max = hwnd->scroll[bar].max;
    return TRUE;
}

// ---- message boxes, metrics, errors ----

int MessageBoxA(HWND, const char* text, const char* caption, UINT) {
    // Always returns IDOK without waiting, whatever buttons were asked for.
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
    std::fflush(stderr);
    return IDOK;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return screenInfo().width;
        case SM_CYSCREEN: return screenInfo().height;
        case SM_CYCAPTION: return kCaption;
        case SM_CXFRAME:
        case SM_CYFRAME: return kFrame;
        default: return 0;
    }
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

void Sleep(DWORD ms) {
    // Headless, Sleep returns at once without waiting.
    if (headless()) return;
    // Presents everything before sleeping, so the user sees the latest pictures during the pause.
    presentWindows(true);
    displayFlush();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace winlayer
