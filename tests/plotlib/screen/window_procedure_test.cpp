// The window procedure outside the waits: which messages change the last
// key, on which window, and that a window whose thread has no library state
// is left to the default handling.
#include <gtest/gtest.h>

#include "plotlib/screen/window_procedure.h"
#include "tests/plotlib/screen/headless_screen.h"

namespace window_procedure_test {

namespace {

using namespace winlayer;

class WindowProcedureTest : public screentest::HeadlessScreen {};

TEST_F(WindowProcedureTest, LastKeyByMessageAndWindow) {
    openScreen(73);
    HWND other = table().currentWindow;
    openScreen(72);
    HWND current = table().currentWindow;
    struct Case {
        bool onCurrent;
        UINT message;
        WPARAM wParam;
        int lastKey;
    };
    const Case cases[] = {
        {true, WM_KEYDOWN, VK_LEFT, 1},    {true, WM_KEYDOWN, VK_UP, 2},     {true, WM_KEYDOWN, VK_RIGHT, 3},
        {true, WM_KEYDOWN, VK_DOWN, 4},    {true, WM_KEYDOWN, VK_ESCAPE, 27}, {true, WM_CHAR, 'x', 'x'},
        {true, WM_RBUTTONUP, 0, 6},        {true, WM_KEYDOWN, 'Q', 0},       {true, WM_LBUTTONDOWN, 0, 0},
        {true, WM_MOUSEMOVE, 0, 0},        {false, WM_CHAR, 'x', 0},         {false, WM_RBUTTONUP, 0, 0},
        {false, WM_KEYDOWN, VK_LEFT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " " + std::to_string(c.wParam));
        table().lastKey = 0;
        SendMessageA(c.onCurrent ? current : other, c.message, c.wParam, MAKELPARAM(3, 4));
        EXPECT_EQ(table().lastKey, c.lastKey);
        EXPECT_TRUE(IsWindow(current));
        EXPECT_TRUE(IsWindow(other));
    }
}

TEST_F(WindowProcedureTest, CreationMakesTheBackBufferOnlyWhileOpening) {
    openScreen(72);
    EXPECT_NE(table().slots[0].bitmap, nullptr);
    // A creation message outside the opening of a window makes nothing.
    table().windowOpening = false;
    HBITMAP before = table().slots[0].bitmap;
    SendMessageA(table().currentWindow, WM_CREATE, 0, 0);
    EXPECT_EQ(table().slots[0].bitmap, before);
}

TEST_F(WindowProcedureTest, WithoutLibraryStateTheDefaultHandlingRuns) {
    openScreen(72);
    HWND window = table().currentWindow;
    EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    // The driver's records stay with the state that is let go here.
    plotlib::DriverState* records = plotlib::driverStateOf(state());
    state().driverRecords[plotlib::kDriverState] = nullptr;
    coretest::reset_library_state();
    ASSERT_EQ(plotlib::qqthrst(), nullptr);
    EXPECT_EQ(plotlib::qqwproc(window, WM_RBUTTONUP, 0, 0), 0);
    EXPECT_TRUE(IsWindow(window));
    plotlib::qqwproc(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    // Back to a state that owns the records, so they are released.
    state().driverRecords[plotlib::kDriverState] = records;
    records->windowTable->slots[0].windowHandle = nullptr;
}

}  // namespace

}  // namespace window_procedure_test
