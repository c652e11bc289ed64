// The page end of the screen window: titles, the waits of every mode and
// key, what ends them, the next-page wait, the pump, painting and the saved
// images of external windows. Headless: a wait ends by a queued message or,
// when none is left, by the layer's "nothing will come" (lastWaitEnd tells).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plotlib/gravex.h"
#include "plotlib/core/data_directory.h"
#include "plotlib/screen/page_end.h"
#include "tests/plotlib/screen/headless_screen.h"
#include "tests/plotlib/screen/wait_probe.h"

namespace page_end_test {

namespace {

using namespace winlayer;
using plotlib::WaitEnd;

// The screen fixture plus helpers for plots that run through the library's full grvini/grvfin
// cycle rather than the driver entries alone.
class PageEndTest : public screentest::HeadlessScreen {
protected:
    // A plot on the device keyword with the wait mode and key set after
    // grvini, as the programs do; a line drawn so the page is not empty.
    void startPlot(const char* device, const char* mode, const char* key) {
        plotlib::metafl(device);
        plotlib::setpag("DA4L");
        plotlib::grvini();
        // grvini must reach level 1; the tests then expect grvfin to bring it back to 0, and the
        // pump during drawing to leave it at 1.
        ASSERT_EQ(state().level, 1);
        plotlib::errmod("PROTOCOL", "OFF");
        plotlib::winmod(mode);
        plotlib::winkey(key);
        plotlib::line(100, 100, 2000, 1500);
    }
    HWND current() { return table().currentWindow; }

    // Copies rowBytes times height bytes, row padding included, so two snapshots of one image
    // compare equal only if every byte matches.
    static std::vector<uint8_t> pixels(const ImageView& v) {
        return std::vector<uint8_t>(v.bits, v.bits + static_cast<size_t>(v.rowBytes) * v.height);
    }
};

// pageEndTitle builds the title from the page-end value, and qqwendpg must show that same title on
// the waiting window. 11 and 12 both give the MB2-or-RETURN prompt, 15 gives RETURN alone, 21 and
// 25 the ESC variants, 0 and 1 MB2 alone, and 2 and 5 nothing. 30004 and 5004 give delays of 3 and
// 0 seconds.
TEST_F(PageEndTest, TitleTellsHowThePageEnds) {
    struct Case {
        int value;
        const char* title;
    };
    const Case cases[] = {
        {2, "GRAVEX 1"},
        {12, "GRAVEX 1 / Click MB2 or RETURN to continue ..."},
        {30004, "GRAVEX 1 / Delay time 3 seconds"},
        {5004, "GRAVEX 1 / Delay time 0 seconds"},
        {5, "GRAVEX 1"},
        {0, "GRAVEX 1 / Click MB2 to continue ..."},
        {1, "GRAVEX 1 / Click MB2 to continue ..."},
        {15, "GRAVEX 1 / Press RETURN to continue ..."},
        {11, "GRAVEX 1 / Click MB2 or RETURN to continue ..."},
        {25, "GRAVEX 1 / Press ESC to continue ..."},
        {21, "GRAVEX 1 / Click MB2 or ESC to continue ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A fresh state and window for each case, since each qqwendpg may close the window it
        // waited in.
        useScreen(nullptr);
        openScreen(72);
        EXPECT_EQ(plotlib::pageEndTitle(ds(), c.value), c.title);
        // The title stands on the window while it waits (DELAY closes the
        // windows before its loop runs: nothing to see there).
        if (c.value % 10 == 4) continue;
        HWND window = current();
        std::string seen;
        screentest::WaitProbe probe;
        // The queued action reads the title while qqwendpg waits, which is when the prompt stands
        // on the window.
        probe.queue([&] { seen = titleOf(window); });
        plotlib::qqwendpg(state(), c.value);
        // A kept window is read again after the wait, overwriting what the probe saw, so it must
        // still carry the same title at the end.
        if (IsWindow(window)) seen = titleOf(window);
        EXPECT_EQ(seen, c.title);
    }
    // Window 2 names its own number.
    openScreen(73);
    EXPECT_EQ(plotlib::pageEndTitle(ds(), 11), "GRAVEX 2 / Click MB2 or RETURN to continue ...");
}

// A title set with qqwsettl replaces the page-end prompt on the window.
TEST_F(PageEndTest, ProgramTitleIsKept) {
    openScreen(72);
    plotlib::qqwsettl(state(), "Diode current");
    plotlib::qqwendpg(state(), 11);
    EXPECT_EQ(titleOf(current()), "Diode current");
}

// One message is posted to the plot window before grvfin, and each case gives how the wait ended
// and whether the window survives. In NOERASE, the chosen key, a right-button release or Close
// ends the wait with Quit; any other key or button lets it run out as Idle, and Close also
// destroys the window. FULL and NOHOLD close every window whatever ends the wait, and NONE does
// not wait at all.
TEST_F(PageEndTest, WhatEndsTheWait) {
    struct Case {
        const char* mode;
        const char* key;
        UINT message;
        WPARAM wParam;
        WaitEnd end;
        bool windowKept;
    };
    const Case cases[] = {
        {"NOERASE", "RETURN", WM_KEYDOWN, VK_RETURN, WaitEnd::Quit, true},
        {"NOERASE", "RETURN", WM_RBUTTONUP, 0, WaitEnd::Quit, true},
        {"NOERASE", "RETURN", WM_KEYDOWN, 'A', WaitEnd::Idle, true},
        {"NOERASE", "RETURN", WM_KEYDOWN, VK_ESCAPE, WaitEnd::Idle, true},
        {"NOERASE", "RETURN", WM_LBUTTONDOWN, 0, WaitEnd::Idle, true},
        {"NOERASE", "ESCAPE", WM_KEYDOWN, VK_ESCAPE, WaitEnd::Quit, true},
        {"NOERASE", "NONE", WM_KEYDOWN, VK_RETURN, WaitEnd::Idle, true},
        {"NOERASE", "RETURN", WM_CLOSE, 0, WaitEnd::Quit, false},
        {"FULL", "NONE", WM_RBUTTONUP, 0, WaitEnd::Quit, false},
        {"FULL", "RETURN", WM_KEYDOWN, VK_RETURN, WaitEnd::Quit, false},
        {"FULL", "NONE", WM_NULL, 0, WaitEnd::Idle, false},
        // NOMB: the chosen key continues and keeps the window; the button
        // does not continue.
        {"NOMB", "RETURN", WM_KEYDOWN, VK_RETURN, WaitEnd::Quit, true},
        {"NOMB", "ESCAPE", WM_KEYDOWN, VK_ESCAPE, WaitEnd::Quit, true},
        {"NOMB", "RETURN", WM_RBUTTONUP, 0, WaitEnd::Idle, true},
        {"NOMB", "NONE", WM_RBUTTONUP, 0, WaitEnd::Idle, true},
        {"NOHOLD", "RETURN", WM_NULL, 0, WaitEnd::Quit, false},
        {"NONE", "RETURN", WM_RBUTTONUP, 0, WaitEnd::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.key + " " + std::to_string(c.message));
        useScreen(nullptr);
        startPlot("XWIN", c.mode, c.key);
        HWND window = current();
        // WM_NULL marks the cases with nothing posted, and the point (20, 30) is the lParam of the
        // button messages.
        if (c.message != WM_NULL) PostMessageA(window, c.message, c.wParam, MAKELPARAM(20, 30));
        plotlib::grvfin();
        EXPECT_EQ(state().level, 0);
        EXPECT_EQ(plotlib::lastWaitEnd(), c.end);
        EXPECT_EQ(IsWindow(window) != FALSE, c.windowKept);
        EXPECT_EQ(windowCount(), c.windowKept ? 1 : 0);
        // Whatever ended it, the table leaves page-end wait mode and is no longer waiting.
        EXPECT_EQ(table().pageWaitMode, plotlib::kPageWaitIdle);
        EXPECT_FALSE(table().waiting);
        if (!c.windowKept) {
            // Closing all also let go of the class, the palette and the pen.
            EXPECT_FALSE(table().classRegistered);
            EXPECT_FALSE(table().initialised);
        }
    }
}

// Even with a key chosen, DELAY closes the windows before its loop, so the probe finds the window
// gone and the wait still reports Quit.
TEST_F(PageEndTest, DelayClosesWithoutUserAction) {
    startPlot("XWIN", "DELAY", "RETURN");
    plotlib::winopt(3, "DELA");
    HWND window = current();
    std::string seen;
    screentest::WaitProbe probe;
    probe.queue([&] { seen = IsWindow(window) ? titleOf(window) : "gone"; });
    plotlib::grvfin();
    // Every window was closed before the loop ran.
    EXPECT_EQ(seen, "gone");
    EXPECT_EQ(plotlib::lastWaitEnd(), WaitEnd::Quit);
    EXPECT_FALSE(IsWindow(window));
}

// A NONE page leaves window 1 open after grvfin. The second plot, on XWI2, opens window 2, which
// becomes current and waits.
TEST_F(PageEndTest, ClosingAnotherWindowRemovesOnlyThatOne) {
    startPlot("XWIN", "NONE", "NONE");
    plotlib::grvfin();
    HWND one = current();
    startPlot("XWI2", "NOERASE", "RETURN");
    HWND two = current();
    ASSERT_NE(one, two);
    // The right button in the window that is not current does nothing; its
    // Close box removes only it, and the wait goes on.
    PostMessageA(one, WM_RBUTTONUP, 0, 0);
    PostMessageA(one, WM_CLOSE, 0, 0);
    plotlib::grvfin();
    // Idle: neither message to window 1 ended window 2's wait, which ran out with nothing left in
    // the queue.
    EXPECT_EQ(plotlib::lastWaitEnd(), WaitEnd::Idle);
    EXPECT_FALSE(IsWindow(one));
    EXPECT_TRUE(IsWindow(two));
    EXPECT_FALSE(table().slots[0].open);
    EXPECT_TRUE(table().slots[1].open);
}

// While drawing, the window's Close item is disabled, and sendbf's pump removes every posted
// message without acting on it. The window and slot stay open, the level stays 1, and the queue is
// empty afterwards.
TEST_F(PageEndTest, MessagesWhileDrawingDoNothing) {
    startPlot("XWIN", "FULL", "RETURN");
    HWND window = current();
    EXPECT_FALSE(closeEnabled(window));
    for (UINT m : {WM_RBUTTONUP, WM_CLOSE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_EXITSIZEMOVE})
        PostMessageA(window, m, 0, MAKELPARAM(5, 5));
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    plotlib::sendbf();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(table().slots[0].open);
    EXPECT_EQ(state().level, 1);
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "the pump left message " << msg.message;
    // The page end enables the Close item.
    PostMessageA(window, WM_CLOSE, 0, 0);
    plotlib::grvfin();
    EXPECT_EQ(plotlib::lastWaitEnd(), WaitEnd::Quit);
    EXPECT_FALSE(IsWindow(window));
}

// A registered callback with callbackByReference set receives pointers. A resize followed by the
// end of the size/move loop ends the wait with Quit. The callback then gets window number 1, the
// origin derived from the outer rectangle as left + 4 and top + 23 + 4 - 1, and the new 640 by 480
// size. movedWindow is back at 0 afterwards.
TEST_F(PageEndTest, ResizeDuringTheWaitEndsItAndCallsTheCallback) {
    // Static so the callback, passed as a plain function pointer with no captures, can store into
    // it.
    static int got[5];
    struct Callback {
        static void byRef(int* n, int* x, int* y, int* w, int* h) {
            got[0] = *n;
            got[1] = *x;
            got[2] = *y;
            got[3] = *w;
            got[4] = *h;
        }
    };
    startPlot("XWIN", "NOERASE", "NONE");
    plotlib::qqcbwin(state(), reinterpret_cast<plotlib::UserCallback>(&Callback::byRef), 1);
    // Set directly as well, so the callback is handed pointers as byRef takes them.
    ds().callbackByReference = true;
    HWND window = current();
    const RECT outer = outerOf(window);
    PostMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    PostMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    plotlib::grvfin();
    EXPECT_EQ(plotlib::lastWaitEnd(), WaitEnd::Quit);
    EXPECT_TRUE(IsWindow(window));
    const int expected[5] = {1, outer.left + 4, outer.top + 23 + 4 - 1, 640, 480};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], expected[i]) << i;
    EXPECT_EQ(ds().movedWindow, 0);
}

// Without a callback the resize does not end the wait, which runs out as Idle. The restored 640 by
// 480 size is kept in the slot, and the minimised 0 by 0 that follows does not overwrite it.
TEST_F(PageEndTest, ResizeWithoutCallbackOnlyStoresTheSize) {
    startPlot("XWIN", "NOERASE", "NONE");
    HWND window = current();
    PostMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    PostMessageA(window, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    PostMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    plotlib::grvfin();
    EXPECT_EQ(plotlib::lastWaitEnd(), WaitEnd::Idle);
    EXPECT_EQ(table().slots[0].liveWidth, 640);
    EXPECT_EQ(table().slots[0].liveHeight, 480);
    EXPECT_EQ(ds().movedWindow, 0);
}

// Each value, waiting or delaying, returns at once with None when its window no longer exists, and
// marks slot 0 closed and the table not waiting.
TEST_F(PageEndTest, NoOpenWindowEndsThePageAtOnce) {
    for (int value : {0, 1, 3, 5, 10004}) {
        SCOPED_TRACE(value);
        useScreen(nullptr);
        openScreen(72);
        // The window goes away behind the driver's back (as when the display
        // is lost): nothing could ever end a wait in it.
        DestroyWindow(current());
        plotlib::qqwendpg(state(), value);
        EXPECT_EQ(plotlib::lastWaitEnd(), WaitEnd::None);
        EXPECT_FALSE(table().slots[0].open);
        EXPECT_FALSE(table().waiting);
    }
}

// qqwshow(1, 1) leaves the window hidden, so page end 1 closes it without waiting for input and
// reports Quit.
TEST_F(PageEndTest, HiddenWindowClosesAtOnce) {
    openScreen(72);
    plotlib::qqwshow(state(), 1, 1);
    HWND window = current();
    plotlib::qqwendpg(state(), 1);
    EXPECT_EQ(plotlib::lastWaitEnd(), WaitEnd::Quit);
    EXPECT_FALSE(IsWindow(window));
}

// qqwmb2 acts as a click of mouse button 2: during the wait it ends it with Quit and keeps the
// window. During drawing it only records 6 as lastKey and posts no quit message, which draining
// the queue checks.
TEST_F(PageEndTest, MouseButtonTwoFromTheProgram) {
    startPlot("XWIN", "NOERASE", "NONE");
    screentest::WaitProbe probe;
    probe.queue([&] { plotlib::qqwmb2(state()); });
    plotlib::grvfin();
    EXPECT_EQ(plotlib::lastWaitEnd(), WaitEnd::Quit);
    EXPECT_TRUE(IsWindow(current()));
    // While drawing it changes nothing but the last key.
    openScreen(72);
    plotlib::qqwmb2(state());
    EXPECT_EQ(table().lastKey, 6);
    EXPECT_TRUE(IsWindow(current()));
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(msg.message, WM_QUIT);
}

// qqwnxtpg waits for a click under its own prompt and sets nextPageWait only while waiting;
// afterwards the title returns to the program's title or the plain window name. A hidden window
// does not wait (None), so the probe never runs and the title seen during the wait stays empty.
TEST_F(PageEndTest, NextPageWait) {
    struct Case {
        const char* programTitle;
        bool click;
        bool hidden;
        WaitEnd end;
        const char* during;
        const char* after;
    };
    const Case cases[] = {
        {nullptr, true, false, WaitEnd::Quit, "GRAVEX 1 / Click MB2 for next page ...", "GRAVEX 1"},
        {nullptr, false, false, WaitEnd::Idle, "GRAVEX 1 / Click MB2 for next page ...", "GRAVEX 1"},
        {"Mine", true, false, WaitEnd::Quit, "GRAVEX 1 / Click MB2 for next page ...", "Mine"},
        {nullptr, true, true, WaitEnd::None, "", "GRAVEX 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.click) + std::to_string(c.hidden));
        useScreen(nullptr);
        openScreen(72);
        if (c.programTitle != nullptr) plotlib::qqwsettl(state(), c.programTitle);
        if (c.hidden) plotlib::qqwshow(state(), 1, 1);
        HWND window = current();
        std::string during;
        screentest::WaitProbe probe;
        probe.queue([&] {
            during = titleOf(window);
            EXPECT_TRUE(table().nextPageWait);
        });
        if (c.click) PostMessageA(window, WM_RBUTTONUP, 0, 0);
        plotlib::qqwnxtpg(state());
        EXPECT_EQ(plotlib::lastWaitEnd(), c.end);
        EXPECT_FALSE(table().nextPageWait);
        EXPECT_EQ(titleOf(window), c.after);
        if (!c.hidden) {
            EXPECT_EQ(during, c.during);
        }
        // Drains what the wait left, so the next case starts with an empty queue.
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

// The library's own next-page entry waits in the driver's loop: a right
// click ends it, nothing queued ends it at once headless.
TEST_F(PageEndTest, LibraryNextPageEntryWaitsInTheDriver) {
    // The first qqnxtpg consumes the posted right click and ends with Quit; the second finds
    // nothing queued and ends as Idle.
    startPlot("XWIN", "NOERASE", "RETURN");
    HWND window = current();
    PostMessageA(window, WM_RBUTTONUP, 0, 0);
    plotlib::qqnxtpg(state(), 1);
    EXPECT_EQ(plotlib::lastWaitEnd(), plotlib::WaitEnd::Quit);
    plotlib::qqnxtpg(state(), 1);
    EXPECT_EQ(plotlib::lastWaitEnd(), plotlib::WaitEnd::Idle);
}

// The line drawn by startPlot is only in slot 0's bitmap until sendbf pumps. The pump copies the
// bitmap to the window, so the two images then match byte for byte.
TEST_F(PageEndTest, PumpShowsTheBackBuffer) {
    startPlot("XWIN", "NOERASE", "NONE");
    HWND window = current();
    const std::vector<uint8_t> before = pixels(windowImage(window));
    plotlib::sendbf();
    const std::vector<uint8_t> shown = pixels(windowImage(window));
    EXPECT_NE(shown, before);
    EXPECT_EQ(shown, pixels(bitmapImage(table().slots[0].bitmap)));
}

// A NONE page keeps the slot's image after grvfin, so a repaint of the window redraws the page
// from it.
TEST_F(PageEndTest, PaintingRestoresTheWindowAfterANonePage) {
    startPlot("XWIN", "NONE", "NONE");
    plotlib::grvfin();
    HWND window = current();
    ASSERT_TRUE(table().slots[0].kept);
    const std::vector<uint8_t> page = pixels(windowImage(window));
    // Something else drew over the window: a paint brings the page back.
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(RGB(200, 10, 10));
    // The rectangle covers the whole 1280 by 905 client area that the other tests read from the
    // default screen.
    RECT all{0, 0, 1280, 905};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
    ASSERT_NE(pixels(windowImage(window)), page);
    // Invalidating without erasing and then updating forces a paint, which must bring the kept
    // page back exactly.
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    EXPECT_EQ(pixels(windowImage(window)), page);
}

// On a 0 to 50 range, each request moves the position by 1 per line and 10 per page, clamped to
// the range: 45 paged down stops at 50, and 5 paged up at 0. Thumb requests take the position from
// the high word, so 70 is clamped to 50. Top and bottom jump to the ends, and end-scroll leaves
// the position as it was.
TEST_F(PageEndTest, ScrollRequestsMoveThePosition) {
    struct Case {
        int start;
        int request;
        int thumb;
        int position;
    };
    const Case cases[] = {
        {0, SB_LINEDOWN, 0, 1},   {5, SB_LINEUP, 0, 4},       {0, SB_LINEUP, 0, 0},
        {5, SB_PAGEDOWN, 0, 15},  {45, SB_PAGEDOWN, 0, 50},   {5, SB_PAGEUP, 0, 0},
        {5, SB_THUMBPOSITION, 30, 30}, {5, SB_THUMBTRACK, 70, 50}, {20, SB_TOP, 0, 0},
        {20, SB_BOTTOM, 0, 50},   {20, SB_ENDSCROLL, 0, 20},
    };
    openScreen(72);
    HWND window = current();
    for (int bar : {SB_HORZ, SB_VERT}) {
        SetScrollRange(window, bar, 0, 50, FALSE);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(bar) + " " + std::to_string(c.request));
            SetScrollPos(window, bar, c.start, FALSE);
            SendMessageA(window, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL,
                         static_cast<WPARAM>(c.request | (c.thumb << 16)), 0);
            EXPECT_EQ(GetScrollPos(window, bar), c.position);
        }
    }
}

// qqwscrof shifts coordinates only for an external window whose slot scrolls. Here the x offset is
// 250, which equals 25 of 100 times (2000 - 1000). It is added for direction 0 (10 to 260) and
// subtracted for direction 1 (10 to -240). The vertical range 10..10 is empty, so y keeps 20.
TEST_F(PageEndTest, ScrollOffsetsOfAScrollingExternalWindow) {
    openScreen(72);
    HWND window = current();
    plotlib::WindowSlot& slot = table().slots[0];
    slot.bitmapWidth = 2000;
    slot.bitmapHeight = 1000;
    slot.clientWidth = 1000;
    slot.clientHeight = 800;
    SetScrollRange(window, SB_HORZ, 0, 100, FALSE);
    SetScrollRange(window, SB_VERT, 10, 10, FALSE);  // no range: no offset
    SetScrollPos(window, SB_HORZ, 25, FALSE);
    struct Case {
        bool external, scrolls;
        int direction;
        int x, y;
    };
    const Case cases[] = {
        {true, true, 0, 260, 20}, {true, true, 1, -240, 20}, {false, true, 0, 10, 20}, {true, false, 0, 10, 20},
    };
    for (const Case& c : cases) {
        table().externalMode = c.external;
        slot.scrollOn = c.scrolls;
        int xs[2] = {10, 10}, ys[2] = {20, 20};
        plotlib::qqwscrof(ds(), xs, ys, 2, c.direction);
        EXPECT_EQ(xs[1], c.x);
        EXPECT_EQ(ys[1], c.y);
    }
    table().externalMode = false;
}

// qqwbmsav moves slot 0's window and memory context into a saved-image entry and closes the slot.
// The pump then shows that image in its window, proved by filling the memory context green and
// reading pixel (5, 5). Releasing by window empties entry 0, and the next save reuses it, so the
// count stays 1. Releasing with a null window frees every entry and the array.
TEST_F(PageEndTest, SavedImagesOfExternalWindows) {
    openScreen(72);
    HWND one = current();
    HDC memory = table().slots[0].memoryContext;
    plotlib::qqwbmsav(ds(), 0);
    EXPECT_FALSE(table().slots[0].open);
    ASSERT_EQ(ds().bitmapWindowCount, 1);
    plotlib::SavedWindowImage* image = plotlib::savedWindowImage(ds(), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->window, one);
    EXPECT_EQ(image->memoryContext, memory);
    EXPECT_EQ(image->clientWidth, 1280);
    // The pump and a paint show the saved image in its window.
    HDC draw = image->memoryContext;
    HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
    RECT all{0, 0, 1280, 905};
    FillRect(draw, &all, brush);
    DeleteObject(brush);
    plotlib::qqwpump(state());
    uint8_t rgb[3];
    imageRgb(windowImage(one), 5, 5, rgb);
    EXPECT_EQ(rgb[1], 200);
    // Released by window; the next image takes the empty entry.
    plotlib::qqwbmrel(ds(), one);
    EXPECT_EQ(plotlib::savedWindowImage(ds(), 0), nullptr);
    openScreen(73);
    plotlib::qqwbmsav(ds(), 1);
    EXPECT_EQ(ds().bitmapWindowCount, 1);
    EXPECT_NE(plotlib::savedWindowImage(ds(), 0), nullptr);
    HWND two = current();
    plotlib::qqwbmrel(ds(), nullptr);
    EXPECT_EQ(ds().bitmapWindowCount, 0);
    EXPECT_EQ(ds().bitmapWindows, nullptr);
    // The windows stand for the caller's own, which the driver leaves alone.
    EXPECT_TRUE(IsWindow(one));
    // The test destroys the windows itself, because releasing the images left them open.
    DestroyWindow(one);
    DestroyWindow(two);
}

// KAVRO_WINDOW_DUMP makes each page end write one PPM per open window, named
// gravex-w<window>-<page>.ppm. The NONE page of window 1 gives one file, and the second page gives
// files for both windows with one page number, three files in all.
TEST_F(PageEndTest, WindowDumpsAtThePageEnd) {
    const std::filesystem::path dumps = dir_ / "dumps";
    std::filesystem::create_directories(dumps);
    ::setenv("KAVRO_WINDOW_DUMP", dumps.c_str(), 1);
    startPlot("XWIN", "NONE", "NONE");
    plotlib::grvfin();
    HWND one = current();
    startPlot("XWI2", "NOERASE", "NONE");
    plotlib::grvfin();
    HWND two = current();
    ::unsetenv("KAVRO_WINDOW_DUMP");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dumps)) names.push_back(e.path().filename().string());
    // By window, then by page number: the page counter runs on through the
    // process, and "10" would sort before "9" as text.
    const auto key = [](const std::string& name) {
        int window = 0, page = 0;
        // Fields that sscanf cannot read stay 0, so a name of another form sorts first.
        std::sscanf(name.c_str(), "gravex-w%d-%d.ppm", &window, &page);
        return std::pair{window, page};
    };
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    // The first page: window 1; the second: both windows, same page number.
    ASSERT_EQ(names.size(), 3u);
    int p1 = 0, p2 = 0, p3 = 0;
    ASSERT_EQ(std::sscanf(names[0].c_str(), "gravex-w1-%d.ppm", &p1), 1) << names[0];
    ASSERT_EQ(std::sscanf(names[1].c_str(), "gravex-w1-%d.ppm", &p2), 1) << names[1];
    ASSERT_EQ(std::sscanf(names[2].c_str(), "gravex-w2-%d.ppm", &p3), 1) << names[2];
    EXPECT_EQ(p2, p3);
    EXPECT_NE(p1, p2);
    // An independent reader takes the file as a whole picture.
    if (std::system("command -v pamfile >/dev/null 2>&1") == 0) {
        const std::string out = (dir_ / "pamfile.txt").string();
        ASSERT_EQ(std::system(("pamfile " + (dumps / names[2]).string() + " > " + out).c_str()), 0);
        EXPECT_NE(read(out).find("PPM raw, 1280 by 905  maxval 255"), std::string::npos) << read(out);
    }
    // The file is the window's picture.
    for (auto [window, name] : {std::pair{one, names[1]}, std::pair{two, names[2]}}) {
        const std::string bytes = read((dumps / name).string());
        // The header is 16 bytes, so pixel (640, 300) starts at 16 + (300 * 1280 + 640) * 3 =
        // 1153936.
        const std::string header = "P6\n1280 905\n255\n";
        ASSERT_EQ(bytes.compare(0, header.size(), header), 0) << name;
        // 1280 * 905 * 3 = 3475200 pixel bytes follow the header, with nothing else in the file.
        ASSERT_EQ(bytes.size(), header.size() + 1280u * 905u * 3u);
        const ImageView v = windowImage(window);
        for (int y : {0, 300, 904})
            for (int x : {0, 640, 1279}) {
                uint8_t rgb[3];
                imageRgb(v, x, y, rgb);
                const size_t at = header.size() + (static_cast<size_t>(y) * 1280 + x) * 3;
                EXPECT_EQ(std::memcmp(bytes.data() + at, rgb, 3), 0) << x << "," << y;
            }
    }
}

}  // namespace

}  // namespace page_end_test
