// The screen window's messages, headless: bytes choose up to three plots on
// the screen devices with their wait mode, key and delay, and what happens
// while each is drawn: lines, messages of every kind queued to the plot
// windows (keys, characters, clicks, moves, resizes, closes, paints,
// scrolls), pumps, the next-page wait, mouse button 2 from the program and
// each cursor-input mode. Every loop must end, and after every plot the
// driver must be out of its waits.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "platform/window/window.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/cursor_input.h"
#include "plotlib/screen/page_end.h"
#include "plotlib/screen/plot_windows.h"
#include "plotlib/screen/window_table.h"

namespace {

using namespace winlayer;

const char* const kDevices[] = {"XWIN", "XWI2", "XWI3", "XWI5", "XWI8", "XWND", "GL  "};
const char* const kModes[] = {"FULL", "NOER", "NONE", "NOHO", "DELA", "NOMB"};
const char* const kKeys[] = {"NONE", "RETU", "ESCA"};
// WM_KEYDOWN appears twice, so key presses get 2 of the 16 picks; WM_NULL posts a message with no
// effect.
const UINT kMessages[] = {WM_KEYDOWN,    WM_KEYDOWN,     WM_CHAR,      WM_LBUTTONDOWN, WM_LBUTTONUP,
                          WM_MOUSEMOVE,  WM_RBUTTONDOWN, WM_RBUTTONUP, WM_SIZE,        WM_EXITSIZEMOVE,
                          WM_CLOSE,      WM_PAINT,       WM_HSCROLL,   WM_VSCROLL,     WM_KEYUP,
                          WM_NULL};
const WPARAM kKeyCodes[] = {VK_RETURN, VK_ESCAPE, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, 'A', VK_SPACE};

using Input = FuzzBytes;

// Empty callbacks with the by-reference and by-value shapes, so the driver can call back without
// doing anything.
void movedByReference(int*, int*, int*, int*, int*) {}
void movedByValue(int, int, int, int, int) {}

// Prints which check failed to stderr before aborting, so a crash report names it.
void fail(const char* what) {
    std::fprintf(stderr, "fuzz_window_messages: %s\n", what);
    std::abort();
}

// One pick in four (pick % 4 == 0) takes the current window. Otherwise a slot is chosen, and the
// current window is used instead when that slot is closed or its handle is no longer a window. The
// result may still be null.
HWND someWindow(plotlib::WindowTable& table, uint8_t pick) {
    if (pick % 4 == 0) return table.currentWindow;
    const plotlib::WindowSlot& slot = table.slots[pick % plotlib::kWindowSlots];
    return slot.open && IsWindow(slot.windowHandle) ? slot.windowHandle : table.currentWindow;
}

void queueMessage(plotlib::WindowTable& table, Input& in) {
    HWND window = someWindow(table, in.byte());
    const UINT message = kMessages[in.byte() % (sizeof kMessages / sizeof kMessages[0])];
    WPARAM w = 0;
    // MAKELPARAM keeps the low 16 bits of each coordinate; the % keeps x within -1399..1399 and y
    // within -999..999 before packing.
    LPARAM l = MAKELPARAM(in.int16() % 1400, in.int16() % 1000);
    switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP: w = kKeyCodes[in.byte() % (sizeof kKeyCodes / sizeof kKeyCodes[0])]; break;
        case WM_CHAR: w = in.byte(); break;
        // One size message in three minimises.
        case WM_SIZE: w = in.byte() % 3 == 0 ? SIZE_MINIMIZED : SIZE_RESTORED; break;
        case WM_HSCROLL:
        // The low word holds a scroll code 0..9 and the high word a position 0..255.
        case WM_VSCROLL: w = static_cast<WPARAM>(in.byte() % 10) | (static_cast<WPARAM>(in.byte()) << 16); break;
        default: break;
    }
    // Posted, not sent: the message only runs when a later pump or wait reads the queue.
    if (window != nullptr) PostMessageA(window, message, w, l);
}

void cursorInput(plotlib::LibraryState& state, Input& in) {
    int xs[8] = {}, ys[8] = {};
    // max is 0..8, so counts never exceed the 8-entry arrays.
    const int max = in.byte() % 9;
    int count = 0, overflow = 0, x = in.int16(), y = in.int16(), key = 0, x2 = 0, y2 = 0;
    switch (in.byte() % 8) {
        case 0: plotlib::qqwcurin(state, xs, ys, max, count, overflow); break;
        case 1: plotlib::qqwcurtr(state, xs, ys, max, count, overflow); break;
        case 2: plotlib::qqwcurpt(state, x, y); break;
        case 3: plotlib::qqwcurky(state, x, y, key, in.byte() % 6); break;
        case 4: plotlib::qqwcurrc(state, x, y, x2, y2); break;
        case 5: plotlib::qqwcurln(state, x, y, x2, y2); break;
        case 6: plotlib::qqwcurpg(state, xs, ys, max, count, overflow); break;
        default: plotlib::qqwnxtpg(state); break;
    }
    // Every input routine must report a count within 0..max and an overflow flag of 0 or 1.
    if (count < 0 || count > max || (overflow != 0 && overflow != 1)) fail("input count out of range");
    plotlib::WindowTable* table = plotlib::windowTableOf(state);
    // After any input call, both the cursor-input mode and the next-page wait must be cleared.
    if (table != nullptr && (table->inputMode != 0 || table->nextPageWait)) fail("an input loop did not end");
}

void onePlot(Input& in) {
    // The device and page are set before grvini, which must leave level 1.
    plotlib::metafl(kDevices[in.byte() % (sizeof kDevices / sizeof kDevices[0])]);
    plotlib::setpag(in.byte() % 2 == 0 ? "DA4L" : "DA4P");
    plotlib::grvini();
    plotlib::LibraryState* state = plotlib::qqthrst();
    if (state == nullptr || state->level != 1) fail("grvini did not open the plot");
    plotlib::errmod("PROTOCOL", "OFF");
    plotlib::winmod(kModes[in.byte() % 6]);
    plotlib::winkey(kKeys[in.byte() % 3]);
    plotlib::winopt(in.byte() % 4, "MDEL");
    if (in.byte() % 2 == 0) {
        // The shape the driver calls it with.
        plotlib::DriverState* ds = plotlib::driverStateOf(*state);
        // Without a driver state, the by-reference shape is used.
        const bool byReference = ds == nullptr || ds->callbackByReference;
        plotlib::qqcbwin(*state,
                         byReference ? reinterpret_cast<plotlib::UserCallback>(&movedByReference)
                                     : reinterpret_cast<plotlib::UserCallback>(&movedByValue),
                         1);
    }
    plotlib::WindowTable* table = plotlib::windowTableOf(*state);
    if (table == nullptr) fail("no window table after grvini");
    // 0..23 steps, ending early once the input runs out.
    for (int steps = in.byte() % 24; steps > 0 && in.more(); --steps) {
        switch (in.byte() % 7) {
            case 0:
            case 1: queueMessage(*table, in); break;
            case 2: plotlib::line(in.int16(), in.int16(), in.int16(), in.int16()); break;
            case 3: plotlib::sendbf(); break;
            case 4: plotlib::winupd(); break;
            case 5: cursorInput(*state, in); break;
            default: plotlib::qqwmb2(*state); break;
        }
        // Fetched again after each step, since a step may replace or remove the table.
        table = plotlib::windowTableOf(*state);
        if (table == nullptr) fail("the window table went away while drawing");
        if (table->pageWaitMode != plotlib::kPageWaitIdle || table->waiting) fail("a wait outside the page end");
    }
    plotlib::grvfin();
    if (state->level != 0) fail("grvfin left the plot open");
    table = plotlib::windowTableOf(*state);
    if (table != nullptr && (table->waiting || table->pageWaitMode != plotlib::kPageWaitIdle || table->inputMode != 0))
        fail("the page end left a wait running");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process: headless mode and a small screen are set before the first plot opens.
    // stdout goes to /dev/null; its result is discarded.
    static const bool ready = [] {
        ::setenv("KAVRO_HEADLESS", "1", 1);
        // A small screen keeps windows and their copies cheap.
        ::setenv("KAVRO_SCREEN", "480x320x32", 1);
        ::unsetenv("KAVRO_WINDOW_DUMP");
        // Warnings of odd coordinates go to standard output: not to the log.
        std::fflush(stdout);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) return false;
        return true;
    }();
    (void)ready;
    Input in{data, size};
    // One to three plots, stopping when the input runs out.
    for (int plots = 1 + in.byte() % 3; plots > 0 && in.more(); --plots) onePlot(in);
    // The next input starts without windows or queued messages.
    if (plotlib::LibraryState* state = plotlib::qqthrst()) {
        // All windows are closed through the driver state so that none carry over.
        if (plotlib::DriverState* ds = plotlib::driverStateOf(*state); ds != nullptr) plotlib::qqwclsal(*ds);
    }
    MSG msg{};
    // Leftover queued messages are drained and discarded.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // No plot window may remain after the close and the drain.
    if (windowCount() != 0) fail("a plot window outlived closing all windows");
    return 0;
}
