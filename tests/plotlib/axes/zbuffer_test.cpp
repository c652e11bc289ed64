// Nesting of the off-screen buffer.
#include "plotlib/axes/zbuffer.h"

#include <gtest/gtest.h>

#include "tests/plotlib/core/library_fixture.h"

namespace {

class OffscreenTest : public coretest::LibraryTest {};

TEST_F(OffscreenTest, NestedLevelsAndTheReplacedDevice) {
    struct Case {
        int device;
        int inside;  // device while the buffer is open
    } cases[] = {{72, 601}, {100, 601}, {604, 604}, {201, 201}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        plotlib::LibraryState& s = state();
        s.deviceCode = c.device;
        plotlib::qqoffbuf(s, 1);
        plotlib::qqoffbuf(s, 1);
        EXPECT_EQ(s.offscreenDepth, 2);
        EXPECT_EQ(s.deviceCode, c.inside);
        plotlib::qqoffbuf(s, 2);
        EXPECT_EQ(s.offscreenDepth, 1);
        EXPECT_EQ(s.deviceCode, c.inside);
        plotlib::qqoffbuf(s, 2);
        EXPECT_EQ(s.offscreenDepth, 0);
        EXPECT_EQ(s.deviceCode, c.device);
        plotlib::qqoffbuf(s, 2);  // none open: nothing
        EXPECT_EQ(s.offscreenDepth, 0);
        EXPECT_EQ(s.deviceCode, c.device);
    }
}

}  // namespace
