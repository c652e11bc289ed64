// Plot windows on a real (virtual) X display: the OpenGL device gets its
// context and the driver options reach OpenGL.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "platform/window/internal.h"
#include "platform/window/window.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/driver_options.h"
#include "plotlib/screen/plot_windows.h"
#include "plotlib/screen/window_table.h"
#include "tests/plotlib/core/plot_session.h"

namespace {

using namespace winlayer;

// Checks on a live X display that a window opened through qqwopen sets up OpenGL, that qqwopt
// options reach the OpenGL state, and that qqwclsal closes everything down. SetUp removes the two
// environment variables, reloads the screen and skips without a display. open() passes the
// requested size and stores the client size that qqwopen returns. The tests read the DriverState,
// the WindowTable and the current OpenGL state.
class PlotWindowsOnDisplay : public coretest::PlotSession {
protected:
    void SetUp() override {
        coretest::PlotSession::SetUp();
        ::unsetenv("KAVRO_HEADLESS");
        ::unsetenv("KAVRO_SCREEN");
        // Reloaded after the variables are removed, so the screen setup runs without them.
        reloadScreen();
        const char* d = std::getenv("DISPLAY");
        if (d == nullptr || *d == '\0' || headless()) GTEST_SKIP() << "no display";
    }

    plotlib::DriverState& ds() { return *plotlib::driverStateOf(state()); }
    plotlib::WindowTable& table() { return *ds().windowTable; }

    void open(int code, int width, int height) {
        int x = 0, y = 0, w = width, h = height, depth = 0, cw = 0, ch = 0;
        plotlib::qqwopen(state(), code, 2969, 2099, 2, x, y, w, h, depth, cw, ch, 0);
        clientWidth = cw;
        clientHeight = ch;
    }
    int clientWidth = 0, clientHeight = 0;
};

TEST_F(PlotWindowsOnDisplay, OpenGlDeviceGetsItsContext) {
    open(81, 320, 200);
    ASSERT_TRUE(ds().glMode);
    const plotlib::WindowSlot& slot = table().slots[0];
    ASSERT_NE(slot.glContext, nullptr);
    // The table's context and device context must be the same ones as those of slot 0, the first
    // window's slot.
    EXPECT_EQ(table().glContext, slot.glContext);
    EXPECT_EQ(table().glContextDC, slot.glDC);
    char title[64] = {};
    GetWindowTextA(table().currentWindow, title, sizeof title);
    EXPECT_STREQ(title, "GRAVEX GL 1 / Working");
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport covers exactly the requested 320 x 200 client area.
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 200);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
}

TEST_F(PlotWindowsOnDisplay, OptionsReachOpenGl) {
    open(81, 320, 200);
    ASSERT_TRUE(ds().glMode);
    plotlib::qqwopt(state(), 26, 3, 1);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3.0f);
    EXPECT_EQ(ds().penWidth, 3);
    plotlib::qqwopt(state(), 34, 2, 1);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    plotlib::qqwopt(state(), 34, 1, 1);
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    // Options 11 to 14 take the edges 10, 20, 109 and 59 one at a time; option 33 then applies
    // them.
    const int edges[] = {10, 20, 109, 59};
    for (int k = 0; k < 4; ++k) plotlib::qqwopt(state(), 11 + k, edges[k], 1);
    plotlib::qqwopt(state(), 33, 0, 1);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 10);
    // OpenGL counts rows from the bottom: edge 59 becomes 200 - 59 - 1 = 140. The width is 109 -
    // 10 + 1 = 100 and the height is 59 - 20 + 1 = 40.
    EXPECT_EQ(box[1], 200 - 59 - 1);
    EXPECT_EQ(box[2], 100);
    EXPECT_EQ(box[3], 40);
    EXPECT_TRUE(ds().clipSaved);
}

TEST_F(PlotWindowsOnDisplay, ClosingAllAfterOpenGlKeepsPenAndPalette) {
    open(81, 160, 100);
    ASSERT_TRUE(ds().glMode);
    const HPEN pen = table().pen;
    // Closing all windows drops every OpenGL context and the class registration. It keeps the
    // table initialised and keeps the same pen.
    plotlib::qqwclsal(ds());
    EXPECT_EQ(windowCount(), 0);
    EXPECT_FALSE(ds().glMode);
    EXPECT_EQ(table().glContext, nullptr);
    EXPECT_EQ(table().slots[0].glContext, nullptr);
    EXPECT_FALSE(table().slots[0].open);
    EXPECT_TRUE(table().initialised);
    EXPECT_EQ(table().pen, pen);
    EXPECT_FALSE(table().classRegistered);
    // The next plot makes a new context.
    open(81, 160, 100);
    EXPECT_TRUE(ds().glMode);
    EXPECT_EQ(table().pen, pen);
}

TEST_F(PlotWindowsOnDisplay, WindowOnTheScreenOfTheDisplay) {
    int x = 0, y = 0, w = 0, h = 0, depth = 0, cw = 0, ch = 0;
    // With a requested size of 0, the driver chooses the size itself: a 1280 x 905 client area
    // placed at (632, 144), drawn without OpenGL.
    plotlib::qqwopen(state(), 72, 2969, 2099, 0, x, y, w, h, depth, cw, ch, 0);
    // The virtual screen is 1920 x 1080.
    EXPECT_EQ(ds().screenWidth, 1920);
    EXPECT_EQ(ds().screenHeight, 1080);
    EXPECT_EQ(cw, 1280);
    EXPECT_EQ(ch, 905);
    RECT r{};
    GetWindowRect(table().currentWindow, &r);
    EXPECT_EQ(r.left, 632);
    EXPECT_EQ(r.top, 144);
    EXPECT_FALSE(ds().glMode);
}

}  // namespace
