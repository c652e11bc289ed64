// Text on the screen device without a display: the Windows font winfnt asks
// the screen driver for, and the programs' road through the upper-case
// entries drawn into a window of the in-memory layer.
#include <gtest/gtest.h>

#include "platform/window/internal.h"
#include "platform/window/window.h"
#include "plotlib/gravex.h"
#include "plotlib/screen/window_table.h"
#include "tests/plotlib/screen/headless_screen.h"
#include "tests/plotlib/text/road.h"

namespace screen_text_test {

namespace {

namespace wl = winlayer;

class ScreenText : public screentest::HeadlessScreen {};

// With one pixel per plot unit (an A4 page in a client area of its size),
// the font is 56 pixels high at height 36 and 40 at height 20: the driver
// asks the layer for that cell height, and the selected font has it.
TEST_F(ScreenText, WindowsFontPixelHeightAtDeviceScaleOne) {
    useScreen("3400x2600x32");
    plotlib::metafl("XWIN");
    plotlib::setpag("DA4L");
    plotlib::window(0, 0, 2970, 2100);
    plotlib::grvini();
    ASSERT_EQ(state().level, 1);
    ASSERT_DOUBLE_EQ(state().deviceScale, 1.0);
    auto expectFont = [&](int pixels) {
        EXPECT_EQ(state().fontMode, 2);
        EXPECT_TRUE(table().fontSelected);
        EXPECT_EQ(table().fontHeight, pixels);
        // The font the driver made: cell height in pixels, the face Arial.
        ASSERT_NE(table().font, nullptr);
        EXPECT_EQ(table().font->logFont.lfHeight, pixels);
        EXPECT_STREQ(table().font->logFont.lfFaceName, "Arial");
        // The layer's metrics of the font selected for drawing: the cell
        // height it asked for.
        wl::TEXTMETRICA tm{};
        ASSERT_TRUE(wl::GetTextMetricsA(table().drawContext, &tm));
        EXPECT_EQ(tm.tmHeight, pixels);
    };
    plotlib::height(36);
    plotlib::winfnt("Arial");
    expectFont(56);
    plotlib::height(20);  // a new height makes the font again
    expectFont(40);
    plotlib::winmod("NONE");
    plotlib::grvfin();
}

TEST_F(ScreenText, ProgramsRoadShowsLinesAndText) {
    const roadtest::Road road = roadtest::runRoad();
    roadtest::checkRoadImage(road);
}

}  // namespace

}  // namespace screen_text_test
