// The window layer on a real (virtual) X display: what the screen shows is
// the window's image, and input from the display arrives as messages.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/units.h"
#include "platform/window/internal.h"
#include "platform/window/window.h"
#include "plotlib/raster/window_rasteriser.h"
#include "tests/platform/window/xvfb/screen_grab.h"
#include "tests/support/display_tools.h"

using namespace winlayer;

namespace {

// Runs the window layer against a live X display and checks that the screen shows each window's
// image, that input from the display arrives as messages, that GL contexts draw into windows, and
// that losing the display ends every loop. The fixture clears two environment variables, reloads
// the screen, installs the window rasteriser and registers "xvfbclass" once per suite, with proc
// handing every message to DefWindowProcA. Each test is skipped when DISPLAY is unset or empty or
// the layer is headless, and ends with all windows destroyed and the queue drained. Screen pixels
// are read with xwd, or with ScreenGrab where timing matters, and compared byte for byte with
// windowImage.
LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

using testsupport::have;
using testsupport::Picture;
using testsupport::readPpm;

class OnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both are cleared ahead of reloadScreen, so that call runs with neither variable set.
        unsetenv("KAVRO_HEADLESS");
        unsetenv("KAVRO_SCREEN");
        reloadScreen();
        plotlib::installWindowRasteriser();
        // Black background brush; the class name must match the one open and TearDownTestSuite
        // use.
        WNDCLASSA wc{0, proc, 0, 0, nullptr, nullptr, nullptr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                     nullptr, "xvfbclass"};
        RegisterClassA(&wc);
    }
    static void TearDownTestSuite() { UnregisterClassA("xvfbclass", nullptr); }
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        if (d == nullptr || *d == '\0' || headless()) GTEST_SKIP() << "no display";
    }
    void TearDown() override {
        while (windowCount() > 0) DestroyWindow(windows().back());
        MSG m;
        // Drains without dispatching, so leftover messages cannot satisfy the next test's
        // GetMessageA loops.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // Window with its client area at (x + 4, y + 27), client w x h.
    HWND open(int x, int y, int w, int h) {
        // The frame adds 4 on each side, 27 above and 4 below: client 320 x 200 gives an outer 328
        // x 231.
        HWND hwnd = CreateWindowExA(0, "xvfbclass", "xvfb", WS_OVERLAPPEDWINDOW, x, y, w + 8, h + 31, nullptr, nullptr,
                                    nullptr, nullptr);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        return hwnd;
    }
    // Waits (pumping) until the display has shown the window.
    void settle() {
        // Twenty rounds of 25 ms, about half a second; each round dispatches what is queued and
        // presents all windows.
        for (int i = 0; i < 20; ++i) {
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
            presentWindows(true);
            Sleep(25);
        }
    }
};

}  // namespace

TEST_F(OnDisplay, ScreenComesFromTheDisplay) {
    EXPECT_EQ(screenInfo().width, 1920);
    EXPECT_EQ(screenInfo().height, 1080);
}

TEST_F(OnDisplay, ScreenshotOfClientAreaEqualsWindowImage) {
    if (!have("xwd") || !have("xwdtopnm")) GTEST_SKIP() << "xwd or xwdtopnm missing";
    const int cx = 300, cy = 200, w = 320, h = 200;
    HWND hwnd = open(cx, cy, w, h);
    HDC back = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(back, w, h);
    HGDIOBJ initial = SelectObject(back, bitmap);
    // Six polylines, pen widths 1 to 6, 20 pixels apart; width 3 draws in RGB(120, 165, 90) from y
    // 70.
    for (int width = 1; width <= 6; ++width) {
        LOGBRUSH lb{BS_SOLID, RGB(40 * width, 255 - 30 * width, 90), 0};
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, static_cast<DWORD>(width), &lb, 0,
                                nullptr);
        HGDIOBJ old = SelectObject(back, pen);
        const POINT pts[3] = {{10, 10 + 20 * width}, {150, 25 + 20 * width}, {200, 5 + 20 * width}};
        Polyline(back, pts, 3);
        SelectObject(back, old);
        DeleteObject(pen);
    }
    LOGFONTA lf{};
    lf.lfHeight = 24;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    HGDIOBJ oldFont = SelectObject(back, font);
    SetBkMode(back, TRANSPARENT);
    SetTextColor(back, RGB(255, 255, 255));
    TextOutA(back, 10, 160, "Arial text", 10);
    // Copies the finished picture into the client area in one step; settle then lets the display
    // show it.
    BitBlt(GetDC(hwnd), 0, 0, w, h, back, 0, 0, SRCCOPY);
    settle();

    const std::string dir = ::testing::TempDir();
    const std::string shot = dir + "/xvfb-shot.ppm", mine = dir + "/xvfb-window.ppm";
    // Dumps the whole root window as PPM; a nonzero exit status from the pipeline fails the test.
    ASSERT_EQ(std::system(("xwd -root -silent | xwdtopnm > " + shot + " 2>/dev/null").c_str()), 0);
    ASSERT_TRUE(writePpm(windowImage(hwnd), mine.c_str()));
    Picture screen, window;
    ASSERT_TRUE(readPpm(shot, screen));
    ASSERT_TRUE(readPpm(mine, window));
    ASSERT_EQ(window.width, w);
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Client pixel (x, y) sits at screen (cx + 4 + x, cy + 27 + y), e.g. (0, 0) at (304,
            // 227); three bytes per pixel, screen.width pixels per row.
            const size_t s = (static_cast<size_t>(cy + 27 + y) * screen.width + (cx + 4 + x)) * 3;
            const size_t m = (static_cast<size_t>(y) * w + x) * 3;
            if (std::memcmp(&screen.rgb[s], &window.rgb[m], 3) != 0) ++differ;
        }
    EXPECT_EQ(differ, 0);
    SelectObject(back, oldFont);
    SelectObject(back, initial);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(back);
}

// The display shows the windows in a thread of its own; a program that asks
// on the console waits until the screen shows its windows as they are. A
// window closed just before leaves nothing of its picture to the next one.
TEST_F(OnDisplay, ConsoleReadWaitsUntilTheScreenShowsTheWindows) {
    xvfbtest::ScreenGrab screen;
    // True only when libX11 loaded and the display opened.
    ASSERT_TRUE(screen.connected());
    // Big: the display's first showing of a new window's picture takes
    // long enough to be seen unfinished.
    const int cx = 100, cy = 20, w = 1700, h = 1000;
    // The white mark covers (425, 250) to (850, 500), so the picture is not a single colour.
    auto paint = [&](HWND hwnd, COLORREF colour) {
        HDC back = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(back, w, h);
        HGDIOBJ initial = SelectObject(back, bitmap);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, w, h};
        FillRect(back, &all, brush);
        RECT mark{w / 4, h / 4, w / 2, h / 2};
        FillRect(back, &mark, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        BitBlt(GetDC(hwnd), 0, 0, w, h, back, 0, 0, SRCCOPY);
        SelectObject(back, initial);
        DeleteObject(brush);
        DeleteObject(bitmap);
        DeleteDC(back);
    };
    HWND first = open(cx, cy, w, h);
    // The first window is painted red, presented, then destroyed; the second takes its place in
    // blue, so any red left over counts as a difference.
    paint(first, RGB(200, 0, 0));
    presentWindows(true);
    DestroyWindow(first);
    HWND second = open(cx, cy, w, h);
    paint(second, RGB(0, 0, 200));

    std::istringstream keyboard("\n");
    std::ostringstream console;
    // One newline stands as the keyboard, so read_record returns after a single record.
    platform::redirect_console(&keyboard, &console);
    std::string answer;
    platform::read_record(platform::KEYBOARD_UNIT, answer);
    // Null restores the usual console.
    platform::redirect_console(nullptr, nullptr);
    // At once: nothing may be left for the display to do.
    std::vector<uint8_t> shown;
    // Grabbed with no settle in between: any picture the display has not yet shown would differ.
    ASSERT_TRUE(screen.grab(cx + 4, cy + 27, w, h, shown));
    const ImageView image = windowImage(second);
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            imageRgb(image, x, y, rgb);
            // Same row-major layout, three bytes per pixel, as grab fills.
            if (std::memcmp(&shown[(static_cast<size_t>(y) * w + x) * 3], rgb, 3) != 0) ++differ;
        }
    EXPECT_EQ(differ, 0);
    uint8_t corner[3];
    imageRgb(image, 0, 0, corner);
    // (0, 0) lies outside the white mark, so its blue byte must be the second window's 200.
    EXPECT_EQ(corner[2], 200);
}

TEST_F(OnDisplay, RightClickAndReturnArriveAsMessages) {
    if (!have("xdotool")) GTEST_SKIP() << "xdotool missing";
    HWND hwnd = open(500, 300, 200, 150);
    settle();
    // The window at (500, 300) has its client area at (504, 327), so the screen point (604, 377)
    // is client point (100, 50).
    ASSERT_EQ(std::system("xdotool mousemove 604 377 click 3"), 0);
    MSG m;
    bool up = false;
    while (!up && GetMessageA(&m, nullptr, 0, 0) > 0) up = m.message == WM_RBUTTONUP && m.hwnd == hwnd;
    EXPECT_TRUE(up);
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 100);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 50);
    ASSERT_EQ(std::system("xdotool key Return"), 0);
    bool key = false, character = false;
    // TranslateMessage turns the WM_KEYDOWN into a WM_CHAR that a later GetMessageA returns;
    // Return gives '\r'.
    while (!character && GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN) key = true;
        TranslateMessage(&m);
        if (m.message == WM_CHAR && m.wParam == '\r') character = true;
    }
    EXPECT_TRUE(key);
    EXPECT_TRUE(character);
}

// Letters and digits, the ends of their ranges included: the key message
// carries the upper-case letter or the digit, the character message what
// was typed.
TEST_F(OnDisplay, LetterAndDigitKeysArriveAsTheirVirtualKeys) {
    if (!have("xdotool")) GTEST_SKIP() << "xdotool missing";
    HWND hwnd = open(500, 300, 200, 150);
    settle();
    ASSERT_EQ(std::system("xdotool mousemove 604 377 click 1"), 0);  // the window takes the keyboard
    const struct {
        const char* key;
        WPARAM virtual_key;
        WPARAM character;
    } cases[] = {{"a", 'A', 'a'}, {"m", 'M', 'm'}, {"z", 'Z', 'z'}, {"0", '0', '0'}, {"9", '9', '9'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_EQ(std::system((std::string("xdotool key ") + c.key).c_str()), 0);
        MSG m;
        WPARAM key = 0, character = 0;
        // Each case reads until its WM_CHAR; the key is only taken from a WM_KEYDOWN addressed to
        // this window.
        while (character == 0 && GetMessageA(&m, nullptr, 0, 0) > 0) {
            if (m.message == WM_KEYDOWN && m.hwnd == hwnd) key = m.wParam;
            TranslateMessage(&m);
            if (m.message == WM_CHAR) character = m.wParam;
        }
        EXPECT_EQ(key, c.virtual_key);
        EXPECT_EQ(character, c.character);
    }
}

TEST_F(OnDisplay, OpenGlContextDrawsIntoTheWindow) {
    HWND hwnd = open(100, 100, 64, 48);
    HDC dc = GetDC(hwnd);
    PIXELFORMATDESCRIPTOR pfd{40, 1, PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 32, 16,
                              PFD_MAIN_PLANE};
    const int format = ChoosePixelFormat(dc, &pfd);
    ASSERT_NE(format, 0);
    ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
    HGLRC gl = wglCreateContext(dc);
    ASSERT_NE(gl, nullptr) << GetLastError();
    ASSERT_TRUE(wglMakeCurrent(dc, gl));
    glViewport(0, 0, 64, 48);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    unsigned char px[4] = {};
    // After clearing to red, any pixel inside the 64 x 48 viewport reads 255, 0.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    // Font display lists from the outlines.
    LOGFONTA lf{};
    lf.lfHeight = 20;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ system = SelectObject(dc, font);
    // One list per character code 0..255, so base + 'A' names the list for 'A'.
    const GLuint base = glGenLists(256);
    EXPECT_TRUE(wglUseFontOutlinesA(dc, 0, 256, base, 0, 0, WGL_FONT_POLYGONS, nullptr));
    EXPECT_TRUE(glIsList(base + 'A'));
    glDeleteLists(base, 256);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(gl);
    SelectObject(dc, system);
    EXPECT_TRUE(DeleteObject(font));
}

TEST_F(OnDisplay, GlBackBufferCopiedToFrontShows) {
    if (!have("xwd") || !have("xwdtopnm")) GTEST_SKIP() << "xwd or xwdtopnm missing";
    const int cx = 700, cy = 400, w = 80, h = 60;
    HWND hwnd = open(cx, cy, w, h);
    settle();
    HDC dc = GetDC(hwnd);
    PIXELFORMATDESCRIPTOR pfd{40, 1, PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 32, 16,
                              PFD_MAIN_PLANE};
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
    HGLRC gl = wglCreateContext(dc);
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, gl));
    settle();
    glViewport(0, 0, w, h);
    // The blue clear goes to the back buffer only; the front gets it by the copy.
    glDrawBuffer(GL_BACK);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Back to front by copying, as the screen driver presents.
    glDrawBuffer(GL_FRONT);
    // With identity matrices (-1, -1) is the viewport's lower-left corner, so the copy lands on
    // the same pixels.
    glRasterPos2i(-1, -1);
    glCopyPixels(0, 0, w, h, GL_COLOR);
    glDrawBuffer(GL_BACK);
    glFinish();
    const std::string shot = ::testing::TempDir() + "/xvfb-gl.ppm";
    ASSERT_EQ(std::system(("xwd -root -silent | xwdtopnm > " + shot + " 2>/dev/null").c_str()), 0);
    Picture screen;
    ASSERT_TRUE(readPpm(shot, screen));
    // Centre of the client area: (700 + 4 + 40, 400 + 27 + 30) = (744, 457).
    const size_t at = (static_cast<size_t>(cy + 27 + h / 2) * screen.width + (cx + 4 + w / 2)) * 3;
    // Byte 2 is blue, byte 0 red.
    EXPECT_EQ(screen.rgb[at + 2], 255);
    EXPECT_EQ(screen.rgb[at], 0);
    // The back buffer still holds the picture after presenting.
    unsigned char px[4] = {};
    // Read from the back buffer to show the copy left it unchanged.
    glReadBuffer(GL_BACK);
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[2], 255);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(gl);
}

TEST_F(OnDisplay, LostDisplayClosesAllWindowsAndEndsLoops) {
    open(10, 10, 100, 100);
    open(200, 10, 100, 100);
    settle();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    MSG m;
    // The pushed SDL_QUIT must end the loop at once: GetMessageA returns 0 with kDisplayLost in
    // wParam, and both windows are gone.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_TRUE(endedByIdle(m));
    EXPECT_EQ(m.wParam, kDisplayLost);
    EXPECT_EQ(windowCount(), 0);
    // Once the display is lost, every later loop ends in the same way.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);  // and every later loop
    EXPECT_TRUE(endedByIdle(m));
    // Loads the screen afresh and clears the lost state for the tests that follow.
    ASSERT_TRUE(reloadScreen());  // a new start for the tests that follow
    EXPECT_FALSE(displayLost());
}
