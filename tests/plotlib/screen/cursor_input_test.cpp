// Cursor input in the current window: the seven loops with queued mouse and
// keyboard messages, rubber bands that leave the picture as it was, the
// cursor shapes and the Close item during the loop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plotlib/screen/cursor_input.h"
#include "plotlib/screen/page_end.h"
#include "tests/plotlib/screen/headless_screen.h"
#include "tests/plotlib/screen/wait_probe.h"

namespace cursor_input_test {

namespace {

using namespace winlayer;
using plotlib::WaitEnd;

// One queued input message: for WM_KEYDOWN and WM_CHAR, x is sent as the wParam key code and y is
// ignored; for every other message x and y are packed into lParam as the client position.
struct Msg {
    UINT message;
    int x, y;  // key code in x for the keys
};

// Each test starts with screen 72 open, its current window held in window_, and a filled block on
// that window, so picture() snapshots taken before and after a loop catch any inverted pixel the
// loop leaves behind.
class CursorInputTest : public screentest::HeadlessScreen {
protected:
    void SetUp() override {
        screentest::HeadlessScreen::SetUp();
        openScreen(72);
        window_ = table().currentWindow;
        // Something on the window that a band must not leave changed.
        HDC dc = GetDC(window_);
        HBRUSH brush = CreateSolidBrush(RGB(30, 60, 90));
        RECT r{20, 20, 45, 35};
        FillRect(dc, &r, brush);
        // Only the painted pixels are needed, so the brush and the DC go back at once.
        DeleteObject(brush);
        ReleaseDC(window_, dc);
    }
    // Posts the messages in order to `to`, or to window_ when `to` is null; they wait in the
    // thread's queue until the loop under test reads them, so every batch must be queued before
    // the call that pumps it.
    void queue(const std::vector<Msg>& messages, HWND to = nullptr) {
        for (const Msg& m : messages) {
            HWND w = to != nullptr ? to : window_;
            // Key messages carry the code in wParam and 0 in lParam; mouse messages get
            // MAKELPARAM, so {WM_LBUTTONDOWN, 12, 34} arrives with lParam 0x0022000C, x in the low
            // word and y in the high word.
            if (m.message == WM_KEYDOWN || m.message == WM_CHAR)
                PostMessageA(w, m.message, static_cast<WPARAM>(m.x), 0);
            else
                PostMessageA(w, m.message, 0, MAKELPARAM(m.x, m.y));
        }
    }
    // Copies rowBytes * height bytes of the window image so that two snapshots compare with ==.
    std::vector<uint8_t> picture() const {
        const ImageView v = windowImage(window_);
        return std::vector<uint8_t>(v.bits, v.bits + static_cast<size_t>(v.rowBytes) * v.height);
    }
    // A pixel counts as inverted when its first two bytes are the bitwise complement of the
    // snapshot's; at 4 bytes per pixel, (150, 100) sits at byte 100 * rowBytes + 600.
    bool inverted(const std::vector<uint8_t>& before, int x, int y) const {
        const ImageView v = windowImage(window_);
        const size_t at = static_cast<size_t>(y) * v.rowBytes + static_cast<size_t>(x) * 4;
        return v.bits[at] == static_cast<uint8_t>(~before[at]) && v.bits[at + 1] == static_cast<uint8_t>(~before[at + 1]);
    }
    HWND window_ = nullptr;
};

TEST_F(CursorInputTest, PointsTraceAndPolygonCollect) {
    struct Case {
        const char* name;
        // The loop under test gets the state, the caller's x and y arrays and the capacity, then
        // writes back the count and the overflow flag.
        void (*run)(plotlib::LibraryState&, int*, int*, int, int&, int&);
        // The capacity given to the loop; the arrays hold 12, so xs[max] exists for every case and
        // must stay 0.
        int max;
        std::vector<Msg> messages;
        std::vector<int> xs, ys;
        int overflow;
        // How the wait ended, per lastWaitEnd(): Quit where a release the loop takes as its end
        // arrives, Idle where the queue runs dry first.
        WaitEnd end;
    };
    // First case worked through: with max 3 the clicks at (1,2), (3,4) and (5,6) fill the arrays,
    // (7,8) and (9,10) only set overflow to 1, the move is skipped, the right release ends the
    // loop and the click at (11,12) stays queued. In the first trace case the move at (1,1) before
    // the press and the one at (30,30) after the release are not recorded, and the right release
    // between them does not end it.
    const Case cases[] = {
        {"points: five clicks into three",
         plotlib::qqwcurin,
         3,
         {{WM_LBUTTONDOWN, 1, 2}, {WM_LBUTTONDOWN, 3, 4}, {WM_MOUSEMOVE, 9, 9}, {WM_LBUTTONDOWN, 5, 6},
          {WM_LBUTTONDOWN, 7, 8}, {WM_LBUTTONDOWN, 9, 10}, {WM_RBUTTONUP, 0, 0}, {WM_LBUTTONDOWN, 11, 12}},
         {1, 3, 5},
         {2, 4, 6},
         1,
         WaitEnd::Quit},
        {"points: keys do not end it", plotlib::qqwcurin, 3,
         {{WM_LBUTTONDOWN, 1, 2}, {WM_KEYDOWN, VK_ESCAPE, 0}, {WM_KEYDOWN, VK_RETURN, 0}}, {1}, {2}, 0,
         WaitEnd::Idle},
        {"points: nothing queued", plotlib::qqwcurin, 3, {}, {}, {}, 0, WaitEnd::Idle},
        {"trace: moves before the press are dropped",
         plotlib::qqwcurtr,
         10,
         {{WM_MOUSEMOVE, 1, 1}, {WM_LBUTTONDOWN, 5, 5}, {WM_MOUSEMOVE, 6, 7}, {WM_RBUTTONUP, 0, 0},
          {WM_MOUSEMOVE, 8, 9}, {WM_LBUTTONUP, 8, 9}, {WM_MOUSEMOVE, 30, 30}},
         {5, 6, 8},
         {5, 7, 9},
         0,
         WaitEnd::Quit},
        {"trace: overflow", plotlib::qqwcurtr, 2,
         {{WM_LBUTTONDOWN, 5, 5}, {WM_MOUSEMOVE, 6, 7}, {WM_MOUSEMOVE, 8, 9}, {WM_LBUTTONUP, 8, 9}}, {5, 6},
         {5, 7}, 1, WaitEnd::Quit},
        {"polygon: two sides",
         plotlib::qqwcurpg,
         10,
         {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 40, 10}, {WM_LBUTTONUP, 40, 10}, {WM_MOUSEMOVE, 40, 30},
          {WM_LBUTTONDOWN, 40, 30}, {WM_LBUTTONUP, 40, 30}, {WM_MOUSEMOVE, 60, 50}, {WM_RBUTTONUP, 0, 0}},
         {10, 40, 40},
         {10, 10, 30},
         0,
         WaitEnd::Quit},
        {"polygon: overflow",
         plotlib::qqwcurpg,
         2,
         {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 40, 10}, {WM_LBUTTONUP, 40, 10}, {WM_LBUTTONDOWN, 40, 30},
          {WM_LBUTTONUP, 40, 30}, {WM_LBUTTONDOWN, 5, 30}, {WM_MOUSEMOVE, 5, 40}, {WM_RBUTTONUP, 0, 0}},
         {10, 40},
         {10, 10},
         1,
         WaitEnd::Quit},
        {"polygon: ended without mouse button 2", plotlib::qqwcurpg, 10,
         {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 40, 10}, {WM_LBUTTONUP, 40, 10}, {WM_MOUSEMOVE, 50, 50}},
         {10, 40}, {10, 10}, 0, WaitEnd::Idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapshot is taken before queuing so the comparison after the loop covers every band
        // and side it drew.
        const std::vector<uint8_t> before = picture();
        queue(c.messages);
        // Arrays of 12, zeroed, are larger than any case's max, so a write at index max lands in a
        // checked slot instead of past the arrays.
        int xs[12] = {}, ys[12] = {};
        // Both start at -1 so a loop that never writes them fails the checks.
        int count = -1, overflow = -1;
        c.run(state(), xs, ys, c.max, count, overflow);
        EXPECT_EQ(plotlib::lastWaitEnd(), c.end);
        ASSERT_EQ(count, static_cast<int>(c.xs.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(xs[i], c.xs[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(ys[i], c.ys[static_cast<size_t>(i)]) << i;
        }
        EXPECT_EQ(xs[c.max], 0) << "written past the caller's arrays";
        EXPECT_EQ(overflow, c.overflow);
        // The loop must put inputMode back to 0 however it ended, overflow and idle endings
        // included.
        EXPECT_EQ(table().inputMode, 0);
        EXPECT_EQ(picture(), before) << "a rubber band or side was left on the window";
        // Drains what a case left queued, such as the click at (11,12) after the first case's
        // right release, so it cannot feed the next case.
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST_F(CursorInputTest, PolygonSidesStandWhileItIsDrawn) {
    const std::vector<uint8_t> before = picture();
    screentest::WaitProbe probe;
    queue({{WM_LBUTTONDOWN, 100, 100}, {WM_MOUSEMOVE, 200, 100}, {WM_LBUTTONUP, 200, 100}, {WM_MOUSEMOVE, 200, 150}});
    // Both start false, so a probe that never ran fails the checks.
    bool side = false, rubber = false;
    // The probe, queued after the first side's messages and before the right release, samples the
    // window while the loop waits: (150, 100) is the middle of the fixed side from (100,100) to
    // (200,100), and (200, 125) the middle of the band from (200,100) to the cursor at (200,150).
    probe.queue([&] {
        side = inverted(before, 150, 100);
        rubber = inverted(before, 200, 125);
    });
    queue({{WM_RBUTTONUP, 0, 0}});
    int xs[4], ys[4], count = 0, overflow = 0;
    plotlib::qqwcurpg(state(), xs, ys, 4, count, overflow);
    EXPECT_TRUE(side);
    EXPECT_TRUE(rubber);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(picture(), before);
}

TEST_F(CursorInputTest, OneClick) {
    struct Case {
        std::vector<Msg> messages;
        int x, y;
    };
    // A right release and a move before the click are passed over and the click gives (12, 34);
    // with no left click among the queued messages both outputs come back -1.
    const Case cases[] = {
        {{{WM_RBUTTONUP, 0, 0}, {WM_MOUSEMOVE, 3, 3}, {WM_LBUTTONDOWN, 12, 34}}, 12, 34},
        {{{WM_RBUTTONUP, 0, 0}, {WM_KEYDOWN, VK_RETURN, 0}}, -1, -1},
    };
    for (const Case& c : cases) {
        queue(c.messages);
        int x = 0, y = 0;
        plotlib::qqwcurpt(state(), x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(CursorInputTest, KeyOrButtonWithThePosition) {
    struct Case {
        Msg message;
        int key;
    };
    // Arrow keys map to 1 to 4, the A key to lowercase 'a', Escape and Return to 27 and 13, a
    // WM_CHAR to its character, a left press to 5, a right release to 6 and an empty queue to -1.
    const Case cases[] = {
        {{WM_KEYDOWN, static_cast<int>(VK_LEFT), 0}, 1},  {{WM_KEYDOWN, static_cast<int>(VK_UP), 0}, 2},
        {{WM_KEYDOWN, static_cast<int>(VK_RIGHT), 0}, 3}, {{WM_KEYDOWN, static_cast<int>(VK_DOWN), 0}, 4},
        {{WM_KEYDOWN, static_cast<int>(VK_ESCAPE), 0}, 27}, {{WM_KEYDOWN, 'A', 0}, 'a'},
        {{WM_KEYDOWN, static_cast<int>(VK_RETURN), 0}, 13}, {{WM_CHAR, '%', 0}, '%'},
        {{WM_LBUTTONDOWN, 70, 80}, 5},                    {{WM_RBUTTONUP, 70, 80}, 6},
        {{WM_NULL, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // WM_NULL marks the empty-queue case, so nothing is posted for it.
        if (c.message.message != WM_NULL) queue({c.message});
        const bool mouse = c.message.message == WM_LBUTTONDOWN || c.message.message == WM_RBUTTONUP;
        int x = 300, y = 200, key = 0;
        // Op 0 moves the cursor to (300, 200) first; op 2 leaves it where the
        // button was pressed.
        plotlib::qqwcurky(state(), x, y, key, mouse ? 2 : 0);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(x, mouse ? 70 : 300);
        EXPECT_EQ(y, mouse ? 80 : 200);
        // Every key operation leaves inputMode at 0 once it returns.
        EXPECT_EQ(table().inputMode, 0);
    }
}

TEST_F(CursorInputTest, KeyOperationsWithoutALoop) {
    // Op 1 moves the cursor only, clamped to the clip rectangle.
    int x = 5000, y = -7, key = 99;
    plotlib::qqwcurky(state(), x, y, key, 1);
    // Reads the real cursor position back in client coordinates: x 5000 ends at clipX2 and y -7 at
    // 0.
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(window_, &p);
    EXPECT_EQ(p.x, ds().clipX2);
    EXPECT_EQ(p.y, 0);
    // Op 1 leaves key as it was.
    EXPECT_EQ(key, 99);
    // A click in a loop, then op 4 gives the mouse buttons as 0, op 3 the key
    // and the position; both clear the last key.
    queue({{WM_LBUTTONDOWN, 40, 50}});
    plotlib::qqwcurky(state(), x, y, key, 2);
    EXPECT_EQ(key, 5);
    plotlib::qqwcurky(state(), x, y, key, 4);
    EXPECT_EQ(key, 0);
    queue({{WM_KEYDOWN, static_cast<int>(VK_UP), 0}});
    plotlib::qqwcurky(state(), x, y, key, 2);
    EXPECT_EQ(key, 2);
    // x and y are zeroed so that op 3 must write back (40, 50), the press position from the
    // earlier loop.
    x = y = 0;
    plotlib::qqwcurky(state(), x, y, key, 3);
    EXPECT_EQ(key, 2);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    plotlib::qqwcurky(state(), x, y, key, 4);
    EXPECT_EQ(key, 0);
}

TEST_F(CursorInputTest, RubberBands) {
    struct Case {
        const char* name;
        void (*run)(plotlib::LibraryState&, int&, int&, int&, int&);
        std::vector<Msg> messages;
        int x1, y1, x2, y2;
    };
    // Unpressed, all four ends are -1. A loop ended by the queue running out mid-drag returns the
    // press point and the last move. Moves outside the window, at x 5000 or y -3, are not taken as
    // the far end, and neither is a release outside.
    const Case cases[] = {
        {"rectangle", plotlib::qqwcurrc,
         {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 50, 40}, {WM_LBUTTONUP, 50, 40}}, 10, 10, 50, 40},
        {"rectangle: a move outside keeps the last inside end", plotlib::qqwcurrc,
         {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 50, 40}, {WM_MOUSEMOVE, 5000, 30}, {WM_MOUSEMOVE, 60, -3},
          {WM_LBUTTONUP, 5000, 5000}},
         10, 10, 50, 40},
        {"rectangle: mouse button 2 and keys do nothing", plotlib::qqwcurrc,
         {{WM_LBUTTONDOWN, 10, 10}, {WM_RBUTTONUP, 0, 0}, {WM_KEYDOWN, static_cast<int>(VK_ESCAPE), 0},
          {WM_MOUSEMOVE, 20, 25}, {WM_LBUTTONUP, 20, 25}},
         10, 10, 20, 25},
        {"line", plotlib::qqwcurln,
         {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 50, 40}, {WM_LBUTTONUP, 60, 45}}, 10, 10, 60, 45},
        {"line: release without a press does not end it", plotlib::qqwcurln,
         {{WM_LBUTTONUP, 3, 3}, {WM_LBUTTONDOWN, 7, 8}, {WM_LBUTTONUP, 9, 9}}, 7, 8, 9, 9},
        {"rectangle: never pressed", plotlib::qqwcurrc, {{WM_MOUSEMOVE, 7, 8}}, -1, -1, -1, -1},
        {"rectangle: ended while dragging", plotlib::qqwcurrc,
         {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 50, 40}}, 10, 10, 50, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = picture();
        queue(c.messages);
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        c.run(state(), x1, y1, x2, y2);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y1, c.y1);
        EXPECT_EQ(x2, c.x2);
        EXPECT_EQ(y2, c.y2);
        EXPECT_EQ(picture(), before);
        // No window may hold the mouse capture after the loop, whichever way it ended.
        EXPECT_EQ(GetCapture(), nullptr);
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST_F(CursorInputTest, RectangleIsDrawnDuringTheDrag) {
    const std::vector<uint8_t> before = picture();
    screentest::WaitProbe probe;
    queue({{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 50, 40}});
    std::vector<bool> seen;
    uintptr_t cursor = 0;
    probe.queue([&] {
        // Both corners and the edges, not the inside.
        for (auto [x, y] : {std::pair{10, 10}, std::pair{50, 40}, std::pair{30, 10}, std::pair{50, 25},
                            std::pair{10, 25}, std::pair{30, 40}})
            seen.push_back(inverted(before, x, y));
        seen.push_back(!inverted(before, 30, 25));
        cursor = cursorShape(GetCursor());
    });
    queue({{WM_LBUTTONUP, 50, 40}});
    int x1, y1, x2, y2;
    plotlib::qqwcurrc(state(), x1, y1, x2, y2);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << i;
    // The size check proves the probe ran: with seen empty, the loop above would pass with nothing
    // checked.
    EXPECT_EQ(seen.size(), 7u);
    // The cross shows only during the drag; the arrow is back once the loop returns.
    EXPECT_EQ(cursor, IDC_CROSS);
    EXPECT_EQ(cursorShape(GetCursor()), IDC_ARROW);
    EXPECT_EQ(picture(), before);
}

TEST_F(CursorInputTest, InvertingTwiceRestoresTheWindow) {
    const std::vector<uint8_t> before = picture();
    // Each call XORs the same figure, the line from (5,6) to (80,3) or the rectangle with those
    // corners, so a second call cancels the first pixel for pixel.
    for (bool line : {true, false}) {
        plotlib::qqwxor(window_, 5, 6, 80, 3, line);
        EXPECT_NE(picture(), before);
        plotlib::qqwxor(window_, 5, 6, 80, 3, line);
        EXPECT_EQ(picture(), before);
    }
    // A rectangle outline has both corners.
    plotlib::qqwxor(window_, 5, 6, 80, 30, false);
    EXPECT_TRUE(inverted(before, 5, 6));
    EXPECT_TRUE(inverted(before, 80, 30));
    EXPECT_TRUE(inverted(before, 80, 6));
    EXPECT_TRUE(inverted(before, 5, 30));
    // (40, 20) lies inside the outline, which is not filled.
    EXPECT_FALSE(inverted(before, 40, 20));
}

TEST_F(CursorInputTest, CursorShapes) {
    struct Case {
        int shape;
        uintptr_t id;
    };
    // Shapes 1 to 3 pick the cross, arrow and up arrow; 0 and 4, outside that range, also give the
    // up arrow.
    const Case cases[] = {{1, IDC_CROSS}, {2, IDC_ARROW}, {3, IDC_UPARROW}, {0, IDC_UPARROW}, {4, IDC_UPARROW}};
    for (const Case& c : cases) {
        plotlib::qqwcurs(c.shape);
        EXPECT_EQ(cursorShape(GetCursor()), c.id) << c.shape;
    }
}

TEST_F(CursorInputTest, OnlyTheCurrentWindowFeedsTheInput) {
    // Opening screen 73 makes the second window current; qqwsel with 1 makes window_ current
    // again.
    openScreen(73);
    HWND two = table().currentWindow;
    plotlib::qqwsel(state(), 1);
    ASSERT_EQ(table().currentWindow, window_);
    // The input runs in window 1, which is not the device's: its Close item
    // is greyed during the loop and enabled again after it.
    // (As a window left from an ended page, it can be closed.)
    EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    screentest::WaitProbe probe;
    // The loop does not read the messages sent to the second window, a click at (1,1) and a right
    // release: the single point comes from window_'s click at (4,5).
    queue({{WM_LBUTTONDOWN, 1, 1}, {WM_RBUTTONUP, 0, 0}}, two);
    // Starts true so that a probe that never ran fails.
    bool closeDuring = true;
    probe.queue([&] { closeDuring = closeEnabled(window_); });
    queue({{WM_LBUTTONDOWN, 4, 5}, {WM_RBUTTONUP, 0, 0}});
    int xs[4], ys[4], count = 0, overflow = 0;
    plotlib::qqwcurin(state(), xs, ys, 4, count, overflow);
    EXPECT_EQ(plotlib::lastWaitEnd(), WaitEnd::Quit);
    EXPECT_FALSE(closeDuring);
    EXPECT_TRUE(closeEnabled(window_));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(xs[0], 4);
    EXPECT_EQ(ys[0], 5);
}

TEST_F(CursorInputTest, NoOpenWindowReturnsAtOnce) {
    // With window_ destroyed, each input call returns without waiting: qqwcurin reports 0 points
    // and no overflow, qqwcurky key -1, qqwcurpt x -1 and qqwcurrc x2 -1, and inputMode stays 0.
    DestroyWindow(window_);
    int xs[2] = {}, ys[2] = {}, count = -1, overflow = -1;
    plotlib::qqwcurin(state(), xs, ys, 2, count, overflow);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(overflow, 0);
    int x = 1, y = 1, key = 0;
    plotlib::qqwcurky(state(), x, y, key, 0);
    EXPECT_EQ(key, -1);
    plotlib::qqwcurpt(state(), x, y);
    EXPECT_EQ(x, -1);
    int x1, y1, x2, y2;
    plotlib::qqwcurrc(state(), x1, y1, x2, y2);
    EXPECT_EQ(x2, -1);
    EXPECT_EQ(table().inputMode, 0);
}

}  // namespace

}  // namespace cursor_input_test
