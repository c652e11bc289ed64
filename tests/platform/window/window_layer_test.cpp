// The window layer without a display: windows and their queue, drawing into
// memory images (against the raster page's rasteriser), palettes, text and
// the picture dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window/internal.h"
#include "platform/window/rasteriser.h"
#include "platform/window/window.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/raster/wide_lines.h"
#include "plotlib/raster/window_rasteriser.h"

namespace window_layer_test {

using namespace winlayer;

namespace {

// Messages the test window procedure saw.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global so that testProc, which has no other place to put them, can record messages. useScreen
// clears it, and tests clear it again just before the calls whose messages they count.
std::vector<Seen> seen;
// Receives lpCreateParams at WM_CREATE. open passes the address of this very variable as that
// parameter, so WindowHasClientInsideFrameAndCaption can check that the pointer arrived unchanged.
void* createParam = nullptr;

// Records every message first, then leaves all handling to DefWindowProcA. The only additions are
// capturing the create parameter and posting a quit when the window is destroyed.
LRESULT testProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam, lParam});
    // For WM_CREATE, lParam points to the CREATESTRUCTA built from the CreateWindowExA arguments.
    if (message == WM_CREATE) createParam = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
    // Quit code 7 marks a quit caused by destroying a window. It differs from the 3 posted in
    // QueueKeepsOrderAndQuitEndsLoop, and from an idle end, which endedByIdle reports.
    if (message == WM_DESTROY) PostQuitMessage(7);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A headless screen of the given depth ("WxHxD"), the raster installed and a
// class registered; every window is destroyed at the end.
class WindowLayer : public ::testing::Test {
protected:
    // Called by SetUp, and again inside tests right after TearDown to switch screens. Headless
    // mode and the screen setting must be in the environment before reloadScreen reads them. The
    // queue is drained last, so no message from earlier work reaches the test.
    void useScreen(const char* screen) {
        setenv("KAVRO_HEADLESS", "1", 1);
        // With no setting, the screen is 1920 x 1080 at 32 bits, as
        // WindowHasClientInsideFrameAndCaption and MalformedScreenSettingIsReportedAndIgnored
        // check.
        if (screen != nullptr)
            setenv("KAVRO_SCREEN", screen, 1);
        else
            unsetenv("KAVRO_SCREEN");
        // Even malformed settings must load, falling back to the default screen. An ASSERT failure
        // here returns only from this helper, not from the test.
        ASSERT_TRUE(reloadScreen());
        plotlib::installWindowRasteriser();
        // The fields are, in order: style, procedure, two extra-byte counts, instance, icon,
        // cursor, background brush, menu name and class name. The black background is what
        // InvertingTwiceRestores expects to become white.
        WNDCLASSA wc{CS_HREDRAW | CS_VREDRAW, testProc, 0, 0, nullptr, nullptr, nullptr,
                     static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), nullptr, "testclass"};
        // TearDown unregisters the class, so each useScreen registers it afresh.
        RegisterClassA(&wc);
        seen.clear();
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void SetUp() override { useScreen(nullptr); }
    // Windows are destroyed from the back of the list until none is left. Each destroy posts a
    // quit through testProc, so the queue is drained afterwards. Because tests call TearDown
    // themselves before switching screens, it must also be harmless when gtest calls it again at
    // the end.
    void TearDown() override {
        while (windowCount() > 0) DestroyWindow(windows().back());
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassA("testclass", nullptr);
        unsetenv("KAVRO_SCREEN");
        // Reloads with the setting removed, so the next test starts on the default screen.
        reloadScreen();
    }
    // WS_OVERLAPPEDWINDOW takes a 4-pixel frame on each side plus a 23-pixel caption. The default
    // 208 x 131 therefore gives a 200 x 100 client area, and 108 x 81 gives 100 x 50.
    HWND open(int x = 10, int y = 20, int w = 208, int h = 131) {
        return CreateWindowExA(0, "testclass", "t", WS_OVERLAPPEDWINDOW, x, y, w, h, nullptr, nullptr, nullptr,
                               &createParam);
    }
};

// A memory context with a bitmap of w x h selected.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    // The bitmap this context held before; the destructor selects it back.
    HGDIOBJ initial;
    // The context is compatible with the screen, so the bitmap's depth follows it: 32 bits by
    // default, 8 bits on the palette screens (PaletteScreensStoreSystemEntries).
    Canvas(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        initial = SelectObject(dc, bitmap);
    }
    // The bitmap is deselected first, because a selected object is not deleted
    // (SelectedObjectsAreNotDeleted). Only then are the bitmap and the context freed.
    ~Canvas() {
        SelectObject(dc, initial);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    ImageView view() const { return bitmapImage(bitmap); }
    // Gives red, green and blue in that order, whatever the image's pixel layout or palette.
    std::vector<uint8_t> rgb(int x, int y) const {
        uint8_t p[3];
        imageRgb(view(), x, y, p);
        return {p[0], p[1], p[2]};
    }
};

// The pixels the raster page draws for a routine on an RGBA page of w x h
// (true where drawn).
template <typename Draw>
std::vector<bool> rasterPixels(int w, int h, int penWidth, int cap, int join, Draw draw) {
    // A zeroed RGBA page of 4 bytes per pixel, rows 4 * w bytes apart, so anything left zero
    // counts as not drawn.
    std::vector<uint8_t> bits(static_cast<size_t>(w) * h * 4, 0);
    // Value-initialised, so every field not set below starts at zero.
    auto* ds = new plotlib::DriverState{};
    // Pixel and page bits both point into the local vector, so the routine draws straight into it.
    ds->pixelBits = ds->pageBits = bits.data();
    ds->pixelWidth = w;
    ds->pixelHeight = h;
    ds->alphaRowBytes = 4 * w;
    ds->alphaRgba = true;
    // Drawing in full red makes the first byte of each drawn pixel nonzero, which is the only byte
    // the conversion below reads.
    ds->currentRed = 255;
    ds->alphaValue = 255;
    ds->clipX1 = 0;
    ds->clipY1 = 0;
    // The clip covers the whole page: from 0,0 to w - 1, h - 1 inclusive.
    ds->clipX2 = w - 1;
    ds->clipY2 = h - 1;
    ds->penWidth = penWidth;
    ds->lineCap = cap;
    ds->lineJoin = join;
    draw(*ds);
    delete ds;
    std::vector<bool> on(static_cast<size_t>(w) * h);
    // Pixel k starts at byte 4 * k, and its first byte is red on this RGBA page.
    for (size_t k = 0; k < on.size(); ++k) on[k] = bits[4 * k] != 0;
    return on;
}

// Uses the same y * w + x order and the same red-channel test as rasterPixels, so the two vectors
// compare element by element.
std::vector<bool> drawnPixels(const Canvas& c, int w, int h) {
    std::vector<bool> on(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) on[static_cast<size_t>(y) * w + x] = c.rgb(x, y)[0] != 0;
    return on;
}

}  // namespace

TEST_F(WindowLayer, WindowHasClientInsideFrameAndCaption) {
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
    EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), HORZRES), 1920);
    EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), VERTRES), 1080);
    EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), BITSPIXEL), 32);
    // A 1288 x 936 window at 632,144. The client is 1288 - 2*4 = 1280 wide and 936 - 2*4 - 23 =
    // 905 high. Its origin on screen is 632 + 4 = 636, 144 + 4 + 23 = 171.
    HWND w = open(632, 144, 1288, 936);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().message, WM_CREATE);
    EXPECT_EQ(createParam, &createParam);
    RECT r;
    ASSERT_TRUE(GetClientRect(w, &r));
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 905);
    POINT p{0, 0};
    ClientToScreen(w, &p);
    EXPECT_EQ(p.x, 636);
    EXPECT_EQ(p.y, 171);
    SetWindowTextA(w, "GRAVEX 1 / Working");
    char title[81];
    GetWindowTextA(w, title, sizeof title);
    EXPECT_STREQ(title, "GRAVEX 1 / Working");
    // An unregistered class gives no window, and the reason is left in the last error.
    EXPECT_EQ(CreateWindowExA(0, "noclass", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowLayer, QueueKeepsOrderAndQuitEndsLoop) {
    HWND w = open();
    seen.clear();
    PostMessageA(w, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(w, WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
    // Two messages are queued, so the status reports pending input.
    EXPECT_NE(GetQueueStatus(QS_ALLINPUT), 0u);
    MSG m;
    // PM_NOREMOVE only looks, so the following GetMessageA returns the same WM_KEYDOWN.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    ASSERT_GT(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_KEYDOWN);
    // Translating the RETURN key-down queues a WM_CHAR of '\r'. It comes out ahead of the
    // WM_RBUTTONUP that was posted earlier.
    TranslateMessage(&m);
    DispatchMessageA(&m);
    ASSERT_GT(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_CHAR);  // from the RETURN key, before the next queued message
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('\r'));
    ASSERT_GT(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_RBUTTONUP);
    // MAKELPARAM packs x into the low word and y into the high word; the GET macros unpack them
    // signed.
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 6);
    PostQuitMessage(3);
    // A quit makes GetMessageA return 0 and carries the exit code 3 in wParam. endedByIdle tells
    // this apart from the headless idle end.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(endedByIdle(m));
}

TEST_F(WindowLayer, HeadlessEmptyQueueEndsAtOnce) {
    HWND w = open();
    MSG m;
    // Without a display nothing can arrive later, so an empty queue ends the loop at once with a
    // WM_QUIT that endedByIdle recognises.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_TRUE(endedByIdle(m));
    // A loop with queued messages sees them first.
    PostMessageA(w, WM_LBUTTONDOWN, 0, 0);
    ASSERT_GT(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_LBUTTONDOWN);
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_TRUE(endedByIdle(m));
}

TEST_F(WindowLayer, DestroyingSendsDestroyAndDropsItsMessages) {
    HWND w = open();
    HWND other = open();
    PostMessageA(w, WM_KEYDOWN, 'A', 0);
    PostMessageA(other, WM_KEYDOWN, 'B', 0);
    seen.clear();
    // SendMessageA calls the procedure directly, so WM_CLOSE and then WM_DESTROY are recorded
    // before it returns. Those are the two entries checked.
    SendMessageA(w, WM_CLOSE, 0, 0);  // the default procedure destroys
    EXPECT_FALSE(IsWindow(w));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, WM_DESTROY);
    MSG m;
    // The key posted to the destroyed window is gone; only the one for the other window remains.
    ASSERT_GT(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.hwnd, other);
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 7u);  // the quit posted by WM_DESTROY
}

TEST_F(WindowLayer, InvalidWindowGetsOnePaint) {
    HWND w = open();
    MSG m;
    // Invalidating the whole client area queues one WM_PAINT. After it, the next GetMessageA ends
    // by idle instead of painting again.
    InvalidateRect(w, nullptr, FALSE);
    ASSERT_GT(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_PAINT);
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
    EXPECT_TRUE(endedByIdle(m));
}

TEST_F(WindowLayer, MenuScrollCursorAndMessageBox) {
    HWND w = open();
    HMENU menu = GetSystemMenu(w, FALSE);
    // closeEnabled follows the SC_CLOSE item of the system menu, which is grayed just below.
    EXPECT_TRUE(closeEnabled(w));
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_FALSE(closeEnabled(w));
    SetScrollRange(w, SB_VERT, 0, 50, TRUE);
    // A position of 70 beyond the range 0..50 is stored as 50.
    SetScrollPos(w, SB_VERT, 70, TRUE);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 50);
    SetClassLongA(w, GCL_HCURSOR, reinterpret_cast<uintptr_t>(LoadCursorA(nullptr, IDC_CROSS)));
    EXPECT_EQ(cursorShape(reinterpret_cast<HCURSOR>(GetClassLongA(w, GCL_HCURSOR))), IDC_CROSS);
    testing::internal::CaptureStderr();
    // Headless, the box writes "caption: text" to stderr and answers IDOK at once.
    EXPECT_EQ(MessageBoxA(w, "Cannot create Bitmap", "grvini", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "grvini: Cannot create Bitmap\n");
    // Icons: a file with an icon directory loads, anything else does not.
    const std::string dir = ::testing::TempDir();
    const std::string good = dir + "/good.ico", bad = dir + "/bad.ico";
    {
        std::ofstream f(good, std::ios::binary);
        const unsigned char head[22] = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 4, 0, 0, 0, 22, 0, 0, 0};
        f.write(reinterpret_cast<const char*>(head), 22);
        f.write("abcd", 4);
        std::ofstream g(bad, std::ios::binary);
        // The same header cut to 20 bytes.
        g.write(reinterpret_cast<const char*>(head), 20);  // entry's data past the end
    }
    EXPECT_NE(LoadImageA(nullptr, good.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, bad.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, (dir + "/missing.ico").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST_F(WindowLayer, NoOpenGlWithoutDisplay) {
    HWND w = open();
    PIXELFORMATDESCRIPTOR pfd{40, 1, PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 32, 16,
                              PFD_MAIN_PLANE};
    // With no display there is no pixel format; the call returns 0 and sets
    // ERROR_INVALID_PIXEL_FORMAT.
    EXPECT_EQ(ChoosePixelFormat(GetDC(w), &pfd), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_EQ(wglCreateContext(GetDC(w)), nullptr);
}

TEST_F(WindowLayer, FillRectPixelsClipAndSaveRestore) {
    Canvas c(20, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The right and bottom edges are excluded, so this fills x 2..5 and y 3..4.
    RECT r{2, 3, 6, 5};
    FillRect(c.dc, &r, red);
    const ImageView v = c.view();
    EXPECT_EQ(v.bitsPerPixel, 32);
    // A 32-bit pixel is 4 bytes, stored as blue, green, red, unused. Pixel 2,3 starts 3 rows plus
    // 8 bytes in.
    const uint8_t* p = v.bits + 3 * v.rowBytes + 2 * 4;
    EXPECT_EQ(p[0], 0);  // blue, green, red, unused
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(c.rgb(5, 4), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(c.rgb(6, 4), (std::vector<uint8_t>{0, 0, 0}));  // right edge excluded
    EXPECT_EQ(c.rgb(2, 5), (std::vector<uint8_t>{0, 0, 0}));  // bottom edge excluded
    const int saved = SaveDC(c.dc);
    // The clip region covers columns 10 and 11 only; column 12 stays outside.
    HRGN region = CreateRectRgn(10, 0, 12, 10);
    SelectClipRgn(c.dc, region);
    RECT all{0, 0, 20, 10};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(c.dc, &all, green);
    EXPECT_EQ(c.rgb(9, 0)[1], 0);
    EXPECT_EQ(c.rgb(10, 0)[1], 255);
    EXPECT_EQ(c.rgb(12, 0)[1], 0);
    RestoreDC(c.dc, saved);
    FillRect(c.dc, &all, green);
    EXPECT_EQ(c.rgb(0, 0)[1], 255);  // the clip went with the restore
    // A pixel outside the 20 x 10 bitmap is refused with CLR_INVALID.
    EXPECT_EQ(SetPixel(c.dc, 25, 0, RGB(1, 2, 3)), CLR_INVALID);
    SetPixel(c.dc, 1, 1, RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(1, 2, 3));
    DeleteObject(region);
    DeleteObject(red);
    DeleteObject(green);
}

// A pen changed and deleted between SaveDC and RestoreDC (as the plot
// library does when it changes colour inside a clipping bracket): RestoreDC
// selects it again, so it must still be there; it goes when nothing names it.
TEST_F(WindowLayer, PenDeletedWhileASavedStateNamesItLivesUntilRestored) {
    Canvas c(20, 10);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    // Keeps the context's first pen, so that at the end red and blue can both be deselected.
    HGDIOBJ original = SelectObject(c.dc, red);
    const int saved = SaveDC(c.dc);
    SelectObject(c.dc, blue);
    // The delete succeeds although the saved state still names red. The pen is kept until
    // RestoreDC has selected it again and it is later deselected.
    EXPECT_TRUE(DeleteObject(red));
    RestoreDC(c.dc, saved);
    POINT line[2] = {{0, 2}, {10, 2}};
    // The line runs along row 2 from x 0 toward 10, so pixel 3,2 shows which pen drew it.
    Polyline(c.dc, line, 2);
    EXPECT_EQ(c.rgb(3, 2), (std::vector<uint8_t>{255, 0, 0}));  // the restored pen draws
    SelectObject(c.dc, original);                                // and goes now
    EXPECT_TRUE(DeleteObject(blue));
}

TEST_F(WindowLayer, PolylineLeavesEndPixelAndMatchesRaster) {
    const int W = 60, H = 40;
    struct Case {
        std::vector<POINT> points;
    };
    const std::vector<Case> cases = {
        {{{3, 4}, {50, 30}}},
        {{{3, 4}, {50, 4}, {50, 35}, {10, 20}}},
        {{{57, 2}, {1, 38}, {30, 10}}},
    };
    for (const Case& k : cases) {
        Canvas c(W, H);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(c.dc, pen);
        Polyline(c.dc, k.points.data(), static_cast<int>(k.points.size()));
        const POINT last = k.points.back();
        // Polyline leaves out the last point. The raster routine draws it, so it is set by hand
        // before the pixels are compared.
        EXPECT_EQ(c.rgb(last.x, last.y)[0], 0) << "end pixel left out";
        SetPixel(c.dc, last.x, last.y, RGB(255, 0, 0));
        std::vector<int> xs, ys;
        for (const POINT& p : k.points) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        // Width 1 with cap 2 and join 2, the values the wide-pen cases use for square ends and
        // bevel joins.
        const auto expected = rasterPixels(W, H, 1, 2, 2, [&](plotlib::DriverState& ds) {
            plotlib::qqvpline(ds, xs.data(), ys.data(), static_cast<int>(xs.size()));
        });
        EXPECT_EQ(drawnPixels(c, W, H), expected);
        SelectObject(c.dc, old);
        DeleteObject(pen);
    }
}

TEST_F(WindowLayer, WidePensMatchRaster) {
    const int W = 80, H = 60;
    const POINT pts[3] = {{10, 10}, {70, 25}, {20, 50}};
    const int xs[3] = {10, 70, 20}, ys[3] = {10, 25, 50};
    struct Case {
        int width;
        DWORD style;
        int cap, join;
    };
    // Each pen style is paired with the raster cap and join it is compared against: square/bevel
    // 2,2, round 1,1, flat/miter 0,0.
    const Case cases[] = {{2, PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 2, 2},
                          {3, PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 2, 2},
                          {6, PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 2, 2},
                          {6, PS_ENDCAP_ROUND | PS_JOIN_ROUND, 1, 1},
                          {5, PS_ENDCAP_FLAT | PS_JOIN_MITER, 0, 0}};
    for (const Case& k : cases) {
        Canvas c(W, H);
        LOGBRUSH lb{BS_SOLID, RGB(255, 0, 0), 0};
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | k.style, static_cast<DWORD>(k.width), &lb, 0, nullptr);
        HGDIOBJ old = SelectObject(c.dc, pen);
        Polyline(c.dc, pts, 3);
        const auto expected = rasterPixels(W, H, k.width, k.cap, k.join,
                                           [&](plotlib::DriverState& ds) { plotlib::qqvpline(ds, xs, ys, 3); });
        EXPECT_EQ(drawnPixels(c, W, H), expected) << "width " << k.width;
        SelectObject(c.dc, old);
        DeleteObject(pen);
    }
}

TEST_F(WindowLayer, CirclesAndPolygonsMatchRaster) {
    const int W = 50, H = 50;
    Canvas c(W, H);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(c.dc, pen);
    HGDIOBJ oldBrush = SelectObject(c.dc, brush);
    // The bounding box 16..34 is a circle of radius 9 around 25,25. It is compared with the
    // raster's filled disc plus its outline.
    Ellipse(c.dc, 25 - 9, 25 - 9, 25 + 9, 25 + 9);
    auto expected = rasterPixels(W, H, 1, 2, 2, [](plotlib::DriverState& ds) {
        plotlib::qqvdisc(ds, 25, 25, 9, 0);
        plotlib::qqvcirc(ds, 25, 25, 9, 0);
    });
    EXPECT_EQ(drawnPixels(c, W, H), expected);

    Canvas half(W, H);
    SelectObject(half.dc, pen);
    // The arc starts at 34,25 and ends at 16,25. It is compared with the raster circle drawn with
    // 1 as its last argument.
    Arc(half.dc, 16, 16, 34, 34, 34, 25, 16, 25);  // upper half, counter-clockwise
    expected = rasterPixels(W, H, 1, 2, 2, [](plotlib::DriverState& ds) { plotlib::qqvcirc(ds, 25, 25, 9, 1); });
    EXPECT_EQ(drawnPixels(half, W, H), expected);

    Canvas poly(W, H);
    // With the null pen only the fill is drawn, which is what qqvfill produces.
    SelectObject(poly.dc, GetStockObject(NULL_PEN));
    SelectObject(poly.dc, brush);
    const POINT tri[3] = {{5, 5}, {45, 12}, {12, 44}};
    Polygon(poly.dc, tri, 3);
    expected = rasterPixels(W, H, 1, 2, 2, [](plotlib::DriverState& ds) {
        const double x[3] = {5, 45, 12}, y[3] = {5, 12, 44};
        int overflow = 0;
        // The overflow flag is filled in by qqvfill and not checked here.
        plotlib::qqvfill(ds, x, y, 3, overflow);
    });
    EXPECT_EQ(drawnPixels(poly, W, H), expected);
    // Every context that holds the pen or the brush gets something else first. Otherwise the two
    // deletes below would be refused.
    SelectObject(c.dc, oldBrush);
    SelectObject(half.dc, GetStockObject(BLACK_PEN));
    SelectObject(poly.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(WindowLayer, SelectedObjectsAreNotDeleted) {
    Canvas c(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    SelectObject(c.dc, pen);
    EXPECT_FALSE(DeleteObject(pen));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(WindowLayer, InvertingTwiceRestores) {
    HWND w = open();
    HDC dc = GetDC(w);
    // A copy of the whole window image before any drawing, kept to compare after the second pass.
    const std::vector<uint8_t> before(windowImage(w).bits,
                                      windowImage(w).bits + windowImage(w).rowBytes * windowImage(w).height);
    SetROP2(dc, R2_NOT);
    const POINT band[5] = {{10, 10}, {50, 10}, {50, 40}, {10, 40}, {10, 10}};
    // The band's last point repeats the first and is left out, so the corner at 10,10 is inverted
    // only once per call. Two calls therefore flip every pixel back.
    Polyline(dc, band, 5);
    const ImageView v = windowImage(w);
    uint8_t rgb[3];
    imageRgb(v, 30, 10, rgb);
    // Pixel 30,10 lies on the top edge, and the black background inverts to full red.
    EXPECT_EQ(rgb[0], 255);  // black background inverted
    Polyline(dc, band, 5);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), windowImage(w).bits));
}

TEST_F(WindowLayer, BitBltCopiesBackBufferIntoWindow) {
    HWND w = open(0, 0, 108, 81);  // client 100 x 50
    Canvas back(100, 50);
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    // Blue fills only the bottom-right 10 x 10 corner, 90..99 by 40..49.
    RECT r{90, 40, 100, 50};
    FillRect(back.dc, &r, b);
    EXPECT_TRUE(BitBlt(GetDC(w), 0, 0, 100, 50, back.dc, 0, 0, SRCCOPY));
    uint8_t rgb[3];
    imageRgb(windowImage(w), 99, 49, rgb);
    EXPECT_EQ(rgb[2], 255);
    // A source rectangle beyond the bitmap copies only what exists.
    EXPECT_TRUE(BitBlt(GetDC(w), 50, 25, 100, 50, back.dc, 80, 30, SRCCOPY));
    imageRgb(windowImage(w), 60, 35, rgb);
    EXPECT_EQ(rgb[2], 255);
    DeleteObject(b);
}

// The picture handed to the display takes a pending copy from its bitmap
// without making the copy; it must equal the image once the copy is made.
TEST_F(WindowLayer, PictureForTheDisplayEqualsTheImageWithItsPendingCopy) {
    struct Case {
        const char* screen;
        // Destination x, y, width and height, then the source point in the bitmap.
        int x, y, width, height, sx, sy;  // the copy; width 0: none
    };
    const Case cases[] = {
        {nullptr, 0, 0, 100, 50, 0, 0},    // the whole client area
        {nullptr, 7, 3, 20, 10, 5, 2},     // a part, from elsewhere in the bitmap
        {nullptr, 50, 25, 100, 50, 80, 30},  // cut by the bitmap's and the window's edges
        {nullptr, -4, -6, 30, 30, 0, 0},   // starting outside the window
        {nullptr, 0, 0, 0, 0, 0, 0},       // nothing pending
        {"800x600x8", 7, 3, 20, 10, 5, 2},  // palette screen: colours through the palette
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height
                                        << (c.screen != nullptr ? c.screen : ""));
        // Each case starts from no windows and its own screen.
        TearDown();
        useScreen(c.screen);
        HWND w = open(0, 0, 108, 81);  // client 100 x 50
        HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
        RECT all{0, 0, 100, 50};
        FillRect(GetDC(w), &all, green);
        Canvas back(90, 45);
        if (c.screen == nullptr) {
            std::vector<uint8_t> bits(90 * 45 * 4);
            // A pattern that varies from byte to byte, so a wrong offset or channel order shows up
            // as a mismatch.
            for (size_t k = 0; k < bits.size(); ++k) bits[k] = static_cast<uint8_t>((k * 37) ^ (k >> 7));
            SetBitmapBits(back.bitmap, static_cast<DWORD>(bits.size()), bits.data());
        } else {
            for (int y = 0; y < 45; ++y)
                for (int x = 0; x < 90; ++x) SetPixel(back.dc, x, y, RGB((x * 3) & 255, (y * 5) & 255, 128));
        }
        if (c.width > 0) {
            ASSERT_TRUE(BitBlt(GetDC(w), c.x, c.y, c.width, c.height, back.dc, c.sx, c.sy, SRCCOPY));
        }
        std::vector<uint8_t> picture(100 * 50 * 4);
        // The picture is taken while the copy is still pending. It must already include the copy
        // that windowImage then makes.
        windowPicture(*w, picture.data());
        const ImageView v = windowImage(w);  // makes the copy
        int differ = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) {
                uint8_t rgb[3];
                imageRgb(v, x, y, rgb);
                const uint8_t* p = &picture[(static_cast<size_t>(y) * 100 + x) * 4];
                // The picture stores blue, green, red per pixel, while rgb is red, green, blue.
                differ += p[2] != rgb[0] || p[1] != rgb[1] || p[0] != rgb[2];
            }
        EXPECT_EQ(differ, 0);
        DeleteObject(green);
    }
}

TEST_F(WindowLayer, BitmapBitsRoundTrip) {
    Canvas c(3, 2);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(c.bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    // 3 pixels of 4 bytes make a 12-byte row, so the 2 rows hold 24 bytes.
    EXPECT_EQ(info.bmWidthBytes, 12);
    EXPECT_EQ(info.bmBitsPixel, 32);
    std::vector<uint8_t> bits(24);
    for (size_t k = 0; k < bits.size(); ++k) bits[k] = static_cast<uint8_t>(k * 7);
    EXPECT_EQ(SetBitmapBits(c.bitmap, 24, bits.data()), 24);
    std::vector<uint8_t> back(100, 0xEE);
    // Asking for 100 bytes returns only the 24 the bitmap has, and leaves the rest of the buffer
    // untouched.
    EXPECT_EQ(GetBitmapBits(c.bitmap, 100, back.data()), 24);
    EXPECT_TRUE(std::equal(bits.begin(), bits.end(), back.begin()));
    EXPECT_EQ(back[24], 0xEE);
}

TEST_F(WindowLayer, PaletteScreensStoreSystemEntries) {
    struct Case {
        const char* screen;
        int offset;
    };
    for (const Case k : {Case{"800x600x8", 10}, Case{"800x600x4", 0}}) {
        TearDown();
        useScreen(k.screen);
        // Character 8 of "800x600xD" is the depth digit.
        EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), BITSPIXEL), k.screen[8] == '8' ? 8 : 4);
        EXPECT_EQ(systemPaletteOffset(), k.offset);
        std::vector<uint8_t> raw(sizeof(LOGPALETTE) + 16 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(raw.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 16;
        // Entry i has red i * 10, so entry 5 is red 50 and entry 15 is red 150.
        for (int i = 0; i < 16; ++i) lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i * 10), 0, 0, PC_NOCOLLAPSE};
        HPALETTE pal = CreatePalette(lp);
        Canvas c(8, 8);
        // On both palette screens a memory bitmap uses one byte per pixel.
        EXPECT_EQ(c.view().bitsPerPixel, 8);
        SelectPalette(c.dc, pal, TRUE);
        EXPECT_EQ(RealizePalette(c.dc), 16u);
        SetPixel(c.dc, 2, 2, PALETTEINDEX(5));
        // The stored byte is the system index, the palette index shifted by the screen's offset:
        // 15 on the 8-bit screen, 5 on the 4-bit one.
        EXPECT_EQ(c.view().bits[2 * 8 + 2], k.offset + 5);
        EXPECT_EQ(c.rgb(2, 2)[0], 50);
        // An RGB colour takes the nearest system entry.
        SetPixel(c.dc, 3, 3, RGB(148, 0, 0));
        // Red 148 is nearest to entry 15 (red 150), stored at offset + 15.
        EXPECT_EQ(c.view().bits[3 * 8 + 3], k.offset + 15);
        // The default palette goes back in before the palette is deleted.
        SelectPalette(c.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        DeleteObject(pal);
    }
}

TEST_F(WindowLayer, FontsHeightsAndMissingFont) {
    Canvas c(200, 60);
    LOGFONTA lf{};
    lf.lfHeight = 40;
    lf.lfQuality = ANTIALIASED_QUALITY;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT cell = CreateFontIndirectA(&lf);
    ASSERT_NE(cell, nullptr);
    HGDIOBJ first = SelectObject(c.dc, cell);
    // A fresh context holds the stock system font.
    EXPECT_EQ(first, GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 40);  // positive: the cell height
    EXPECT_GT(tm.tmInternalLeading, 0);
    // Every cell height asked for is the one given, whatever the rounding of
    // ascent and descent.
    for (int h : {13, 20, 21, 36, 56, 97}) {
        LOGFONTA other = lf;
        other.lfHeight = h;
        HFONT f = CreateFontIndirectA(&other);
        HGDIOBJ before = SelectObject(c.dc, f);
        TEXTMETRICA m{};
        ASSERT_TRUE(GetTextMetricsA(c.dc, &m));
        EXPECT_EQ(m.tmHeight, h);
        // Ascent and descent together always fill the asked-for cell height exactly.
        EXPECT_EQ(m.tmAscent + m.tmDescent, h);
        SelectObject(c.dc, before);
        DeleteObject(f);
    }
    lf.lfHeight = -40;  // negative: the em height
    HFONT em = CreateFontIndirectA(&lf);
    SelectObject(c.dc, em);
    TEXTMETRICA tm2{};
    GetTextMetricsA(c.dc, &tm2);
    // A negative height sets the em: the cell minus its internal leading is 40.
    EXPECT_EQ(tm2.tmHeight - tm2.tmInternalLeading, 40);
    SIZE one{}, two{};
    GetTextExtentPoint32A(c.dc, "W", 1, &one);
    GetTextExtentPoint32A(c.dc, "WW", 2, &two);
    EXPECT_GT(one.cx, 20);
    // Extents add up: two W's measure exactly twice one.
    EXPECT_EQ(two.cx, 2 * one.cx);
    std::strcpy(lf.lfFaceName, "Courier New");
    HFONT mono = CreateFontIndirectA(&lf);
    SelectObject(c.dc, mono);
    SIZE i{}, m{};
    GetTextExtentPoint32A(c.dc, "i", 1, &i);
    GetTextExtentPoint32A(c.dc, "m", 1, &m);
    // Equal widths for 'i' and 'm' show a monospaced face was used.
    EXPECT_EQ(i.cx, m.cx);  // Courier is Liberation Mono
    SelectObject(c.dc, cell);
    EXPECT_FALSE(DeleteObject(cell));  // selected: kept
    SelectObject(c.dc, first);
    EXPECT_TRUE(DeleteObject(cell));
    DeleteObject(em);
    DeleteObject(mono);
    setenv("KAVRO_FONT_DIR", "/nonexistent", 1);
    // With the font directory pointed at a path that does not exist, no font can be made, and
    // creation returns null.
    EXPECT_EQ(CreateFontIndirectA(&lf), nullptr);
    unsetenv("KAVRO_FONT_DIR");
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
}

TEST_F(WindowLayer, TextAntiAliasedOnTrueColourOneBitOnPalette) {
    for (const char* screen : {static_cast<const char*>(nullptr), "800x600x8"}) {
        TearDown();
        useScreen(screen);
        Canvas c(120, 40);
        LOGFONTA lf{};
        lf.lfHeight = 30;
        std::strcpy(lf.lfFaceName, "Arial");
        HFONT f = CreateFontIndirectA(&lf);
        ASSERT_NE(f, nullptr);
        HGDIOBJ old = SelectObject(c.dc, f);
        SetBkMode(c.dc, TRANSPARENT);
        SetTextColor(c.dc, RGB(255, 255, 255));
        TextOutA(c.dc, 2, 2, "Sag", 3);
        int full = 0, partial = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x) {
                const int v = c.rgb(x, y)[0];
                // Full counts pixels at full white, partial counts those in between, on the red
                // channel.
                if (v == 255) ++full;
                if (v > 0 && v < 255) ++partial;
            }
        EXPECT_GT(full, 50);
        if (screen == nullptr)
            EXPECT_GT(partial, 10);
        else
            EXPECT_EQ(partial, 0);
        // The cell starts at the reference point: nothing above it.
        for (int x = 0; x < 120; ++x) EXPECT_EQ(c.rgb(x, 1)[0], 0);
        SelectObject(c.dc, old);
        DeleteObject(f);
    }
}

TEST_F(WindowLayer, DumpWritesBinaryPpmWithItsName) {
    // The client area is 18 - 8 = 10 wide and 37 - 8 - 23 = 6 high.
    HWND w = open(0, 0, 18, 37);  // client 10 x 6
    HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{1, 2, 3, 4};
    FillRect(GetDC(w), &r, b);
    const std::string dir = ::testing::TempDir() + "/dump";
    std::system(("mkdir -p " + dir).c_str());
    unsetenv("KAVRO_WINDOW_DUMP");
    // With no dump directory set, nothing is written and false is returned.
    EXPECT_FALSE(dumpWindow(w, 1, 1));
    setenv("KAVRO_WINDOW_DUMP", dir.c_str(), 1);
    ASSERT_TRUE(dumpWindow(w, 3, 2));
    unsetenv("KAVRO_WINDOW_DUMP");
    // The file name is built from the two numbers passed to dumpWindow.
    const std::string path = dir + "/gravex-w3-2.ppm";
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head = "P6\n10 6\n255\n";
    ASSERT_EQ(data.size(), head.size() + 10 * 6 * 3);
    EXPECT_EQ(data.substr(0, head.size()), head);
    // Row 2, column 1 of the 10-pixel-wide image is the top-left of the filled rectangle, at 3
    // bytes per pixel.
    const size_t at = head.size() + (2 * 10 + 1) * 3;
    EXPECT_EQ(static_cast<uint8_t>(data[at]), 10);
    EXPECT_EQ(static_cast<uint8_t>(data[at + 1]), 20);
    EXPECT_EQ(static_cast<uint8_t>(data[at + 2]), 30);
    // An independent reader agrees on the format.
    if (std::system("command -v pamfile >/dev/null 2>&1") == 0) {
        FILE* p = popen(("pamfile " + path).c_str(), "r");
        ASSERT_NE(p, nullptr);
        char line[256] = {};
        ASSERT_NE(fgets(line, sizeof line, p), nullptr);
        pclose(p);
        EXPECT_NE(std::string(line).find("PPM raw, 10 by 6  maxval 255"), std::string::npos) << line;
    }
    // A directory that does not exist makes writePpm report failure.
    EXPECT_FALSE(writePpm(windowImage(w), "/nonexistent-dir/x.ppm"));
    DeleteObject(b);
}

TEST_F(WindowLayer, CopiesIntoWindowSurviveTheirBitmap) {
    HWND w = open(0, 0, 48, 51);  // client 40 x 20
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    uint8_t rgb[3];
    {
        Canvas a(40, 20), b(40, 20);
        RECT all{0, 0, 40, 20};
        FillRect(a.dc, &all, red);
        FillRect(b.dc, &all, blue);
        BitBlt(GetDC(w), 0, 0, 40, 20, a.dc, 0, 0, SRCCOPY);
        // Only the bottom-right 10 x 10 of the window gets blue; the rest keeps the red.
        BitBlt(GetDC(w), 30, 10, 10, 10, b.dc, 0, 0, SRCCOPY);  // a part over the whole
        BitBlt(GetDC(w), 0, 0, 5, 5, a.dc, 0, 0, SRCCOPY);
    }  // both bitmaps deleted
    // Both canvases are gone by now, yet the window still shows what they held.
    imageRgb(windowImage(w), 1, 1, rgb);
    EXPECT_EQ(rgb[0], 255);
    imageRgb(windowImage(w), 35, 15, rgb);
    EXPECT_EQ(rgb[2], 255);
    // 20,15 lies outside both the blue corner and the 5 x 5 copy, so it still shows the first full
    // copy.
    imageRgb(windowImage(w), 20, 15, rgb);
    EXPECT_EQ(rgb[0], 255);
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(WindowLayer, MalformedScreenSettingIsReportedAndIgnored) {
    for (const char* bad : {"1920x1080x16", "axbxc", "10x10x32", "800x600x8junk"}) {
        TearDown();
        testing::internal::CaptureStderr();
        // useScreen asserts that the screen loads, so a malformed setting must still give a
        // working screen.
        useScreen(bad);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("KAVRO_SCREEN"), std::string::npos) << bad;
        // After the complaint, the default 1920-wide 32-bit screen is used.
        EXPECT_EQ(screenInfo().width, 1920) << bad;
        EXPECT_EQ(screenInfo().bitsPerPixel, 32) << bad;
    }
}

}  // namespace window_layer_test
