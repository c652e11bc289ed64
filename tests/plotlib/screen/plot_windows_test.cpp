/*
 * Checks how the screen driver sizes, places, opens, switches, shows, titles, closes and frees its
 * numbered plot windows. The checks run on headless screens, with 1920x1080 when no screen is
 * chosen. The HeadlessScreen fixture supplies the helpers: useScreen picks a screen, and
 * openScreen opens a window through the driver and reports its client size and position. state(),
 * table() and ds() expose the library state, the window table and the driver records that all
 * driver calls share. The assertions map codes 72 to 75 to slots 0 to 3 and window numbers 1 to 4.
 * Each outer window is 8 pixels wider and 31 taller than its client area.
 */
#include "plotlib/screen/plot_windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "plotlib/gravex.h"
#include "tests/plotlib/screen/headless_screen.h"

namespace plot_windows_test {

namespace {

using namespace winlayer;
using screentest::HeadlessScreen;

using PlotWindowsTest = HeadlessScreen;

// The page size is in the page's own units, and only its aspect is used. For example, 1920 * 2 / 3
// = 1280 and 1280 * 2099 / 2969 = 904.9, which rounds to 905. For the wide XWND case the height is
// 1080 - 31 = 1049 and the width is 1049 * 2969 / 2099 = 1483.8, which rounds to 1484.
TEST_F(PlotWindowsTest, DefaultSizeOfTheWindow) {
    struct Case {
        const char* screen;
        int code, pageWidth, pageHeight;
        int width, height;
    };
    const Case cases[] = {
        // two thirds of the screen width, height from the aspect
        {"1920x1080x32", 72, 2969, 2099, 1280, 905},
        {"1920x1080x32", 76, 2969, 2099, 1280, 905},
        // portrait: two thirds of the screen height
        {"1920x1080x32", 72, 2099, 2969, 509, 720},
        // XWND: the width of the screen when the height fits ...
        {"1600x1200x32", 80, 2969, 2099, 1592, 1125},
        // ... and the height of the screen when it does not (wide screens)
        {"1920x1080x32", 80, 2969, 2099, 1484, 1049},
        {"1920x1080x32", 80, 2099, 2969, 742, 1049},
        // a page without extent is shown square
        {"1920x1080x32", 72, 0, 0, 720, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " code " + std::to_string(c.code) + " page " +
                     std::to_string(c.pageWidth) + "x" + std::to_string(c.pageHeight));
        // useScreen changes the screen between cases, so every case starts from its own screen
        // size.
        useScreen(c.screen);
        int w = 0, h = 0;
        plotlib::qqwsize(state(), c.code, c.pageWidth, c.pageHeight, w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // The outer window always fits the screen.
        int sw = 0, sh = 0;
        plotlib::qqwscrn(sw, sh);
        // The 8 and 23 are the frame and title sizes that the other tests also expect: a client of
        // 300x200 gives an outer window of 308x231.
        EXPECT_LE(w + 8, sw);
        EXPECT_LE(h + 8 + 23, sh);
    }
}

// Each case uses the default 1920x1080 screen. Code 72 puts the window at the bottom right: 1920 -
// 640 - 8 = 1272 and 1080 - 480 - 31 = 569. Code 73 puts it at the top right, 74 at the top left
// and 75 at the bottom left. Code 76 centres it, with 569 / 2 rounded up to 285. Codes 80 and 81
// place it like 72.
TEST_F(PlotWindowsTest, DefaultPositionByWindow) {
    struct Case {
        int code, width, height, x, y;
    };
    const Case cases[] = {
        {72, 640, 480, 1272, 569}, {73, 640, 480, 1272, 0}, {74, 640, 480, 0, 0},    {75, 640, 480, 0, 569},
        {76, 640, 480, 636, 285},  {77, 640, 480, 124, 93}, {78, 640, 480, 244, 161}, {79, 640, 480, 364, 228},
        {80, 640, 480, 1272, 569}, {81, 640, 480, 1272, 569},
        // negative results become 0
        {72, 1920, 1080, 0, 0},    {76, 1920, 1080, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that qqwpos writes both outputs.
        int x = -1, y = -1;
        plotlib::qqwpos(state(), c.code, c.width, c.height, x, y);
        EXPECT_EQ(x, c.x) << c.code << " " << c.width;
        EXPECT_EQ(y, c.y) << c.code << " " << c.width;
    }
}

// The limits are the screen less the frame: 1920 - 8 = 1912 and 1080 - 31 = 1049. Each side is
// shrunk on its own, so 100x5000 keeps its width of 100.
TEST_F(PlotWindowsTest, SizeFromWindowIsShrunkToTheScreen) {
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {2000, 1200, 1912, 1049}, {1912, 1049, 1912, 1049}, {1913, 1050, 1912, 1049},
        {100, 5000, 100, 1049},   {640, 480, 640, 480},
    };
    for (const Case& c : cases) {
        int w = c.width, h = c.height;
        plotlib::qqwclamp(state(), w, h);
        EXPECT_EQ(w, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.expectedHeight) << c.width << "x" << c.height;
    }
    // Through the opening: placement 2 keeps the default position.
    const Opened o = openScreen(72, 2969, 2099, 2, 5, 5, 4000, 3000);
    EXPECT_EQ(o.clientWidth, 1912);
    EXPECT_EQ(o.clientHeight, 1049);
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 0);
}

TEST_F(PlotWindowsTest, PlacementOneKeepsThePosition) {
    const Opened o = openScreen(73, 2969, 2099, 1, 30, 40, 300, 200);
    EXPECT_EQ(o.x, 30);
    EXPECT_EQ(o.y, 40);
    // The outer rectangle adds the frame to the 300x200 client asked for.
    const RECT r = outerOf(table().currentWindow);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 308);
    EXPECT_EQ(r.bottom - r.top, 231);
}

// DA4L gives the 2969x2099 page, so window one gets the default size 1280x905. It is placed at the
// bottom right: 1920 - 1280 - 8 = 632 and 1080 - 905 - 31 = 144.
TEST_F(PlotWindowsTest, GrviniOpensWindowOneAndASecondPlotWindowTwo) {
    plotlib::metafl("XWIN");
    plotlib::setpag("DA4L");
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    HWND one = table().currentWindow;
    ASSERT_TRUE(IsWindow(one));
    const RECT client = clientOf(one);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 905);
    const RECT outer = outerOf(one);
    EXPECT_EQ(outer.left, 632);
    EXPECT_EQ(outer.top, 144);
    EXPECT_EQ(titleOf(one), "GRAVEX 1 / Working");
    EXPECT_EQ(ds().pixelWidth, 1280);
    EXPECT_EQ(ds().pixelHeight, 905);
    // The clip limits are the last pixel, which is the size minus one.
    EXPECT_EQ(ds().clipX2, 1279);
    EXPECT_EQ(ds().clipY2, 904);
    EXPECT_TRUE(IsWindowVisible(one));

    // The first plot's window stays; the second plot opens window 2.
    plotlib::winmod("NONE");
    plotlib::grvfin();
    ASSERT_EQ(state().level, 0);
    ASSERT_TRUE(IsWindow(one));
    plotlib::metafl("XWI2");
    plotlib::setpag("DA4L");
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    HWND two = table().currentWindow;
    ASSERT_TRUE(IsWindow(two));
    EXPECT_NE(two, one);
    // Only the current window's title carries " / Working". Window one loses the suffix when
    // window two is opened.
    EXPECT_EQ(titleOf(one), "GRAVEX 1");
    EXPECT_EQ(titleOf(two), "GRAVEX 2 / Working");
    const RECT outer2 = outerOf(two);
    EXPECT_EQ(outer2.left, 632);
    EXPECT_EQ(outer2.top, 0);
    // table().current is a zero-based slot, so XWI2 is slot 1.
    EXPECT_EQ(table().current, 1);
    EXPECT_EQ(table().previous, 1);
    EXPECT_EQ(windowCount(), 2);
}

// XWIN, XWND, CONS, MET3 and GL all use slot 0, while XWIn uses slot n - 1. useScreen(nullptr)
// resets to the default screen before each keyword.
TEST_F(PlotWindowsTest, GrviniAcceptsEveryScreenDevice) {
    struct Case {
        const char* keyword;
        int slot;
    };
    const Case cases[] = {{"XWIN", 0}, {"XWI1", 0}, {"XWI5", 4}, {"XWI8", 7},
                          {"XWND", 0}, {"CONS", 0}, {"MET3", 0}, {"GL", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        useScreen(nullptr);
        plotlib::metafl(c.keyword);
        testing::internal::CaptureStderr();  // GL: no context without a display
        plotlib::grvini();
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(state().level, 1);
        EXPECT_EQ(table().current, c.slot);
        EXPECT_TRUE(IsWindow(table().currentWindow));
        EXPECT_TRUE(ds().screenOpen);
        plotlib::grvfin();
        EXPECT_EQ(state().level, 0);
    }
}

TEST_F(PlotWindowsTest, SecondWindowAtTheDriverLevel) {
    // Without more arguments openScreen uses the default placement of each code. That puts code 73
    // at the top right: 1920 - 1280 - 8 = 632.
    openScreen(72);
    HWND one = table().currentWindow;
    openScreen(73);
    HWND two = table().currentWindow;
    EXPECT_EQ(titleOf(one), "GRAVEX 1");
    EXPECT_EQ(titleOf(two), "GRAVEX 2 / Working");
    EXPECT_EQ(outerOf(two).top, 0);
    EXPECT_EQ(outerOf(two).left, 1920 - 1280 - 8);
    // A window with a program title keeps it.
    plotlib::qqwsettl(state(), "mine");
    openScreen(74);
    EXPECT_EQ(titleOf(two), "mine");
}

// Code 75 uses slot 3. The bitmap is 32 bits per pixel, so it needs 64 * 48 * 4 = 12288 bytes.
// With background 2, colour 0 is white; with background 0 it is black.
TEST_F(PlotWindowsTest, BackBufferOfANewWindow) {
    for (int background : {0, 2}) {
        useScreen(nullptr);
        openScreen(75, 2969, 2099, 2, 0, 0, 64, 48, background);
        // The slot's memory context and bitmap become the table's current drawing context and
        // bitmap.
        const plotlib::WindowSlot& slot = table().slots[3];
        ASSERT_NE(slot.bitmap, nullptr);
        EXPECT_EQ(slot.memoryContext, table().drawContext);
        EXPECT_EQ(slot.bitmap, table().currentBitmap);
        EXPECT_EQ(slot.bitmapWidth, 64);
        EXPECT_EQ(slot.bitmapHeight, 48);
        EXPECT_EQ(table().clientWidth, 64);
        EXPECT_EQ(table().bitmapInfo.width, 64);
        EXPECT_EQ(table().bitmapInfo.bitsPerPixel, 32);
        EXPECT_EQ(table().bitsSize, 64 * 48 * 4);
        // Filled with colour 0, the background.
        const ImageView image = bitmapImage(slot.bitmap);
        const uint8_t grey = background == 2 ? 255 : 0;
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{30, 20}}) {
            uint8_t rgb[3];
            imageRgb(image, x, y, rgb);
            EXPECT_EQ(rgb[0], grey);
            EXPECT_EQ(rgb[1], grey);
            EXPECT_EQ(rgb[2], grey);
        }
    }
}

TEST_F(PlotWindowsTest, CloseItemIsGreyedWhileDrawing) {
    openScreen(72);
    // closeEnabled checks the window's close menu item, which is off while the window is the
    // current drawing target.
    EXPECT_FALSE(closeEnabled(table().currentWindow));
}

TEST_F(PlotWindowsTest, SwitchingWindows) {
    openScreen(72, 2969, 2099, 2, 0, 0, 200, 100);
    HWND one = table().currentWindow;
    openScreen(73, 2969, 2099, 2, 0, 0, 300, 150);
    HWND two = table().currentWindow;
    ds().clipX1 = 7;  // kept in the table, not in the slot
    // qqwsel takes a window number from 1 to 8. Window 1 is slot 0, and the window that was
    // current becomes previous.
    plotlib::qqwsel(state(), 1);
    EXPECT_EQ(table().current, 0);
    EXPECT_EQ(table().previous, 1);
    EXPECT_EQ(table().currentWindow, one);
    EXPECT_EQ(table().drawContext, table().slots[0].memoryContext);
    EXPECT_EQ(table().currentBitmap, table().slots[0].bitmap);
    EXPECT_EQ(ds().pixelWidth, 200);
    EXPECT_EQ(ds().pixelHeight, 100);
    // The clip rectangle is rebuilt from the selected slot's size, 200x100, so the 7 written to
    // the table is lost.
    EXPECT_EQ(ds().clipX1, 0);
    EXPECT_EQ(ds().clipX2, 199);
    EXPECT_EQ(titleOf(one), "GRAVEX 1 / Working");
    EXPECT_EQ(titleOf(two), "GRAVEX 2");
    // The same window again changes nothing; numbers outside 1..8 neither.
    for (int n : {1, 0, 9, -3}) {
        plotlib::qqwsel(state(), n);
        EXPECT_EQ(table().current, 0) << n;
        EXPECT_EQ(table().previous, 1) << n;
    }
    plotlib::qqwsel(state(), 2);
    EXPECT_EQ(ds().pixelWidth, 300);
    EXPECT_EQ(table().currentWindow, two);
}

TEST_F(PlotWindowsTest, OpenQueryByNumber) {
    openScreen(72);
    openScreen(74);
    // Slot 2 is window 3. Marking it kept makes qqwisopn report 0 for it, as the case table shows.
    table().slots[2].kept = true;
    struct Case {
        int n, open;
    };
    // Number 0 reports 1 here, and numbers outside 1 to 8 report 0.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{3, 0}, Case{8, 0}, Case{9, 0}, Case{-1, 0}}) {
        int open = -1;
        plotlib::qqwisopn(state(), c.n, open);
        EXPECT_EQ(open, c.open) << c.n;
    }
}

TEST_F(PlotWindowsTest, ShowAndHide) {
    openScreen(72);
    HWND w = table().currentWindow;
    ASSERT_TRUE(IsWindowVisible(w));
    // The last argument 1 hides window 1 and 0 shows it again. The slot's hidden flag follows the
    // visibility.
    plotlib::qqwshow(state(), 1, 1);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_TRUE(table().slots[0].hidden);
    plotlib::qqwshow(state(), 1, 0);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_FALSE(table().slots[0].hidden);
    plotlib::qqwshow(state(), 9, 1);  // no such window: nothing
    EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(PlotWindowsTest, ClosingOneWindowReturnsToTheRequestedOne) {
    openScreen(73);  // requested, then another window made current
    openScreen(72);
    // Slot 1 is the window of code 73. Closing the current window makes this slot current again.
    table().requested = 1;
    HWND one = table().slots[0].windowHandle;
    HWND two = table().slots[1].windowHandle;
    // Closing deletes the window and clears the slot's memory context and bitmap. The drawing
    // context then switches to slot 1.
    plotlib::qqwclose(state(), 1);
    EXPECT_FALSE(IsWindow(one));
    EXPECT_FALSE(table().slots[0].open);
    EXPECT_EQ(table().slots[0].memoryContext, nullptr);
    EXPECT_EQ(table().slots[0].bitmap, nullptr);
    EXPECT_EQ(table().current, 1);
    EXPECT_EQ(table().currentWindow, two);
    EXPECT_EQ(table().drawContext, table().slots[1].memoryContext);
    EXPECT_EQ(windowCount(), 1);
    // Closing a window that is not current leaves the current one.
    openScreen(75);
    // Opening code 75 records slot 3 as requested, so the later close of window 2 does not move
    // away from slot 3.
    ASSERT_EQ(table().requested, 3);
    plotlib::qqwclose(state(), 2);
    EXPECT_EQ(table().current, 3);
    EXPECT_NE(table().drawContext, nullptr);
    EXPECT_EQ(windowCount(), 1);
}

TEST_F(PlotWindowsTest, ClosingAllReleasesTheSharedObjects) {
    // The 8-bit screen makes the driver create a palette. That gives close-all a palette to
    // release along with the pen.
    useScreen("1920x1080x8");
    openScreen(72);
    openScreen(73);
    openScreen(77);
    plotlib::qqwsettl(state(), "kept title");
    ASSERT_EQ(windowCount(), 3);
    // qqwclsal takes the driver records, not the library state. It clears every slot's title,
    // context and open flag, and it unregisters the window class.
    plotlib::qqwclsal(ds());
    EXPECT_EQ(windowCount(), 0);
    for (const plotlib::WindowSlot& slot : table().slots) {
        EXPECT_FALSE(slot.open);
        EXPECT_EQ(slot.title, nullptr);
        EXPECT_EQ(slot.memoryContext, nullptr);
    }
    EXPECT_EQ(table().drawContext, nullptr);
    EXPECT_EQ(table().currentWindow, nullptr);
    EXPECT_FALSE(table().initialised);
    EXPECT_EQ(table().pen, nullptr);
    EXPECT_EQ(table().palette, nullptr);
    EXPECT_FALSE(table().classRegistered);
    // The next plot registers the class and reads the screen again.
    ds().screenWidth = 1;
    openScreen(72);
    EXPECT_TRUE(table().classRegistered);
    EXPECT_EQ(ds().screenWidth, 1920);
    EXPECT_NE(table().palette, nullptr);
    EXPECT_EQ(windowCount(), 1);
}

TEST_F(PlotWindowsTest, QuitClosesTheCallersWindows) {
    openScreen(72);
    // qqwquit clears the waiting flag and closes the windows that the plot opened.
    table().waiting = true;
    plotlib::qqwquit();
    EXPECT_FALSE(table().waiting);
    EXPECT_EQ(windowCount(), 0);
}

TEST_F(PlotWindowsTest, FreeReleasesEverything) {
    openScreen(72);
    openScreen(76);
    // qqwfree removes the driver records from the library state, so the second call finds none.
    plotlib::qqwfree(state());
    EXPECT_EQ(plotlib::driverStateOf(state()), nullptr);
    EXPECT_EQ(windowCount(), 0);
    plotlib::qqwfree(state());  // nothing left: nothing happens
}

TEST_F(PlotWindowsTest, ProgramTitle) {
    openScreen(72);
    plotlib::qqwsettl(state(), "Results of run 7");
    EXPECT_EQ(titleOf(table().currentWindow), "Results of run 7");
    ASSERT_NE(table().slots[0].title, nullptr);
    EXPECT_STREQ(table().slots[0].title, "Results of run 7");
    // Opening the window number again forgets the program title.
    openScreen(72);
    EXPECT_EQ(table().slots[0].title, nullptr);
    EXPECT_EQ(titleOf(table().currentWindow), "GRAVEX 1 / Working");
}

TEST_F(PlotWindowsTest, IconFromFile) {
    openScreen(72);
    // A one-image icon directory: header, one 16-byte entry, 8 image bytes.
    std::string ico("\0\0\1\0\1\0", 6);
    const char entry[16] = {16, 16, 0, 0, 1, 0, 32, 0, 8, 0, 0, 0, 22, 0, 0, 0};
    ico.append(entry, 16);
    ico.append(8, '\0');
    write("good.ico", ico);
    write("bad.ico", "not an icon");
    struct Case {
        const char* name;
        int error;
    };
    // A missing file and a file without an icon header both give error 1. The well-formed file
    // gives 0 and sets the class icon of the current window.
    for (const Case c : {Case{"missing.ico", 1}, Case{"bad.ico", 1}, Case{"good.ico", 0}}) {
        int error = -1;
        plotlib::qqwicon(state(), c.name, error);
        EXPECT_EQ(error, c.error) << c.name;
    }
    EXPECT_NE(GetClassLongA(table().currentWindow, GCL_HICON), 0u);
}

TEST_F(PlotWindowsTest, WindowThatCannotBeCreated) {
    // The layer refuses a window of negative size (window() itself never
    // passes one, but a failed creation must leave a usable state).
    testing::internal::CaptureStderr();
    // The width of -20 is reported back as 1, while the height of 50 is kept. The clip limits 0
    // and 49 follow from that size.
    const Opened o = openScreen(72, 2969, 2099, 2, 0, 0, -20, 50);
    const std::string err = testing::internal::GetCapturedStderr();
    // The message starts with the routine name on its own line, followed by the reason.
    EXPECT_NE(err.find("grvini\nWindow cannot be created: "), std::string::npos) << err;
    EXPECT_EQ(windowCount(), 0);
    EXPECT_EQ(table().currentWindow, nullptr);
    EXPECT_EQ(table().drawContext, nullptr);
    // The plot goes on at the size asked for, so the page scale stays sound.
    EXPECT_EQ(o.clientWidth, 1);
    EXPECT_EQ(o.clientHeight, 50);
    EXPECT_EQ(ds().clipX2, 0);
    EXPECT_EQ(ds().clipY2, 49);
}

TEST_F(PlotWindowsTest, BackBufferThatCannotBeMade) {
    // A window without client area gets no bitmap.
    testing::internal::CaptureStderr();
    // A 0x0 client gives no bitmap and no drawing context. The error is written to standard error.
    const Opened o = openScreen(72, 2969, 2099, 2, 0, 0, 0, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("grvini\nCannot create Bitmap"), std::string::npos) << err;
    EXPECT_EQ(o.clientWidth, 0);
    EXPECT_EQ(table().slots[0].bitmap, nullptr);
    EXPECT_EQ(table().drawContext, nullptr);
    // The quit message ends the next loop at once.
    MSG msg{};
    bool quit = false;
    // Drains the queue so that the WM_QUIT posted by the failed open is seen.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = true;
    EXPECT_TRUE(quit);
}

}  // namespace

}  // namespace plot_windows_test
