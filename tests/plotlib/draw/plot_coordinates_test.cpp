// User coordinates to page coordinates, xmove/xdraw and the callbacks.
#include "plotlib/axes/axis_coordinates.h"
#include "plotlib/draw/plot_coordinates.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/draw/fill_fixture.h"

namespace plot_coordinates_test {

namespace {

using drawtest::FillTest;

TEST_F(FillTest, CartesianAndLogarithmicAxes) {
    plotlib::LibraryState::AxisSystem& a = state().axis;
    a.xBegin = 10;
    a.yBegin = 1;
    a.xFactor = 2;
    a.yFactor = 3;
    a.plotOriginX = 100;
    a.plotOriginY = 1000;
    struct Case {
        int logX, logY, nonPositive;
        double x, y, px, py;
    } cases[] = {
        {0, 0, 0, 10, 1, 100, 1000},
        {0, 0, 0, 20, 11, 120, 970},
        {0, 0, 0, 1.0e300, -1.0e300, 1.0e6, 1.0e6},   // limited
        {0, 0, 0, -3.0e9, 3.0e9, -1.0e6, -1.0e6},
        {1, 1, 0, 1000, 100, 100 + (3 - 10) * 2, 1000 - (2 - 1) * 3},
        {1, 0, 1, -5, 1, 100 + (-1 - 10) * 2, 1000},  // replaced by -1
    };
    // In the linear cases px = 100 + (x - 10) * 2 and py = 1000 - (y - 1) * 3, so (20, 11) gives
    // 120 and 970. Results beyond ±1e6 are held there, and y is turned over, so a huge negative y
    // gives +1e6. On a log axis the logarithm enters the formula, 1000 giving 3; with
    // nonPositiveLog set, -5 is replaced by nonPositiveLogValue, -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        a.logScale[0] = c.logX;
        a.logScale[1] = c.logY;
        a.nonPositiveLog = c.nonPositive;
        a.nonPositiveLogValue = -1;
        double px = 0, py = 0;
        plotlib::qqtrf2d(state(), c.x, c.y, px, py);
        EXPECT_DOUBLE_EQ(px, c.px);
        EXPECT_DOUBLE_EQ(py, c.py);
    }
}

// A point a hundred page widths off stops at the limit; a log axis with a
// non-positive value and no replacement gives no number, and no crash.
TEST_F(FillTest, FarPointsStopAtTheLimit) {
    // 296900 user units times 10 lies far past the limit, so both come out at 1e6, y being turned
    // over. With logScale set and no replacement, -1 gives NaN.
    double px = 0, py = 0;
    state().axis.xFactor = state().axis.yFactor = 10;  // user units of a tenth page unit
    plotlib::qqtrf2d(state(), 100.0 * 2969, -100.0 * 2969, px, py);
    EXPECT_EQ(px, 1.0e6);
    EXPECT_EQ(py, 1.0e6);
    state().axis.logScale[0] = 1;
    plotlib::qqtrf2d(state(), -1.0, 5, px, py);
    EXPECT_TRUE(std::isnan(px));
}

TEST_F(FillTest, PolarAxes) {
    plotlib::LibraryState::AxisSystem& a = state().axis;
    a.axisKind = 1;
    a.xFactor = 10;
    a.crossingX = 500;
    a.crossingY = 600;
    struct Case {
        int quarter, clockwise;
        double angle, px, py;
    } cases[] = {
        {0, 0, 0, 600, 600},               // angle 0 to the right
        {1, 0, 0, 500, 500},               // q = 1: angle 0 up the page
        {0, 0, 3.1415927 / 2, 500, 500},   // counter-clockwise
        {0, 1, 3.1415927 / 2, 500, 700},   // clockwise: a quarter turn down
    };
    // Radius 10 times xFactor 10 puts each point 100 page units from the crossing point 500, 600.
    // Page y grows downward, so a point above the crossing has the smaller y. polarQuadrant 1
    // turns angle 0 to point up, and polarClockwise reverses the sense of the angle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quarter * 10 + c.clockwise);
        a.polarQuadrant = c.quarter;
        a.polarClockwise = c.clockwise;
        double px = 0, py = 0;
        plotlib::qqtrf2d(state(), 10, c.angle, px, py);
        EXPECT_NEAR(px, c.px, 1e-4);
        EXPECT_NEAR(py, c.py, 1e-4);
    }
}

TEST_F(FillTest, SmithChartUsesTheReflectionCoefficient) {
    plotlib::LibraryState::AxisSystem& a = state().axis;
    a.axisKind = 4;
    a.xFactor = 100;
    a.yFactor = 100;
    a.plotOriginX = 1000;
    a.plotOriginY = 1500;
    // The point goes through (z - 1) / (z + 1): z = 1 gives 0 and z = i gives i. The centre of
    // that disc lands one factor right of and above the origin, at 1000 + 100 and 1500 - 100.
    double px = 0, py = 0;
    plotlib::qqtrf2d(state(), 1, 0, px, py);  // z = 1: centre (0, 0)
    EXPECT_DOUBLE_EQ(px, 1100);
    EXPECT_DOUBLE_EQ(py, 1400);
    plotlib::qqtrf2d(state(), 0, 1, px, py);  // z = i: (0, 1)
    EXPECT_NEAR(px, 1100, 1e-9);
    EXPECT_NEAR(py, 1300, 1e-9);
}

// Multiplies x by 1000 and adds 7 to y in place, so its effect is easy to trace in the expected
// page values.
void shift_projection(double* x, double* y) {
    *x = *x * 1000;
    *y = *y + 7;
}

// The program's projection is not limited; without one the values pass.
TEST_F(FillTest, UserProjectionIsNotLimited) {
    plotlib::LibraryState::AxisSystem& a = state().axis;
    a.axisKind = 2;
    a.projectionCode = 100;
    a.plotOriginX = 10;
    a.plotOriginY = 20;
    double px = 0, py = 0;
    // Without a callback, projection 100 passes the values through: 10 + 5 and 20 - 3.
    plotlib::qqtrf2d(state(), 5, 3, px, py);
    EXPECT_DOUBLE_EQ(px, 15);
    EXPECT_DOUBLE_EQ(py, 17);
    // With the callback, 5e6 becomes 5e9 and lands at 5e9 + 10 without the 1e6 limit, while y 3 +
    // 7 gives 20 - 10.
    plotlib::ensureDriverState(state()).projectionCallback = shift_projection;
    plotlib::qqtrf2d(state(), 5.0e6, 3, px, py);
    EXPECT_DOUBLE_EQ(px, 5.0e9 + 10);
    EXPECT_DOUBLE_EQ(py, 10);
}

TEST_F(FillTest, XmoveFlipsAndStartsAPolyline) {
    state().pageHeightDev = 2100;
    state().yFlipOn = 1;
    state().originX = 50;  // no origin for the plot-coordinate entries
    // With yFlipOn, y is turned over against pageHeightDev, 2100 - 20 = 2080, and originX 50 is
    // not added; qqxmv starts a new polyline of one point.
    plotlib::qqxmv(state(), 10, 20);
    ASSERT_EQ(state().pointCount, 1);
    EXPECT_DOUBLE_EQ(state().pointX[0], 10);
    EXPECT_DOUBLE_EQ(state().pointY[0], 2080);
    double px = 0, py = 0;
    state().axis.plotOriginY = 2100;
    plotlib::qqxyplt(state(), 3, 4, px, py);
    EXPECT_DOUBLE_EQ(py, 4);
    // yFlipOff set on top of yFlipOn leaves y as given.
    state().yFlipOff = 1;
    plotlib::qqxmv(state(), 10, 20);
    EXPECT_DOUBLE_EQ(state().pointY[0], 20);
}

// xdraw keeps repeated points, carries the last point over a full buffer
// and leaves out points that are not numbers.
TEST_F(FillTest, XdrawBuffersEveryPoint) {
    // 250 points from 0 to 249 plus the repeated 249 make 251; the NaN and infinite points add
    // nothing.
    plotlib::qqxmv(state(), 0, 0);
    for (int i = 1; i < 250; ++i) plotlib::qqxdrw(state(), i, i % 2 == 0 ? 0 : 0);
    plotlib::qqxdrw(state(), 249, 0);
    plotlib::qqxdrw(state(), NAN, 5);
    plotlib::qqxdrw(state(), 300, INFINITY);
    plotlib::qqflush(state());
    // 251 points in polylines 1-100, 100-199, 199-251: three moves.
    EXPECT_EQ(moves(), 3);
    // Each point carried into the next polyline is sent twice, so 251 points reach the device as
    // 253; the last two are both at x 249 because the repeat is kept.
    ASSERT_EQ(points.size(), 253u);
    EXPECT_DOUBLE_EQ(points.back().x, 249);
    EXPECT_DOUBLE_EQ(points[points.size() - 2].x, 249);
}

int g_pie_segment = 0;
double g_pie_a = 0;
int g_pie_last = 0;
// Copies out the segment and first value, writes 42 through b so the test can see the callback's
// answer, and keeps the last integer to check the tail of the argument list.
void pie(int* segment, double* a, double* b, int, int, int, int, int, int, int i7) {
    g_pie_segment = *segment;
    g_pie_a = *a;
    *b = 42;
    g_pie_last = i7;
}
// Empty: only its address is compared.
void window_callback() {}

class CallbackTest : public coretest::LibraryTest {
protected:
    // Level 1 lets the callback entries act; the level-check test lowers it again.
    void SetUp() override {
        coretest::LibraryTest::SetUp();
        state().level = 1;
    }
};

TEST_F(CallbackTest, KeywordsAndPie) {
    {
        coretest::StdoutCapture out;
        // An unknown keyword warns and installs nothing, so the driver state either has no
        // projection callback or does not exist yet.
        plotlib::setcbk(shift_projection, "OTHR");
        EXPECT_NE(out.text().find("Warning 2"), std::string::npos);
    }
    EXPECT_TRUE(plotlib::driverStateOf(state()) == nullptr ||
                plotlib::driverStateOf(state())->projectionCallback == nullptr);
    // The lower-case mypr is accepted; SIZE installs the window callback and NOSI removes it.
    plotlib::setcbk(shift_projection, "mypr");
    EXPECT_EQ(plotlib::driverStateOf(state())->projectionCallback, &shift_projection);
    plotlib::wincbk(window_callback, "SIZE");
    EXPECT_EQ(plotlib::driverStateOf(state())->windowCallback, &window_callback);
    plotlib::wincbk(window_callback, "NOSI");
    EXPECT_EQ(plotlib::driverStateOf(state())->windowCallback, nullptr);

    double a = 1.5, b = 0;
    // With no pie callback, qqcalpie calls nothing, so g_pie_segment keeps 0. After piecbk sets
    // pieCallbackSet, the arguments reach pie and its write to b comes back through the reference.
    plotlib::qqcalpie(state(), 3, a, b, 1, 2, 3, 4, 5, 6, 7);  // none set: nothing
    EXPECT_EQ(g_pie_segment, 0);
    plotlib::piecbk(reinterpret_cast<void (*)()>(pie));
    EXPECT_EQ(state().pieCallbackSet, 1);
    plotlib::qqcalpie(state(), 3, a, b, 1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(g_pie_segment, 3);
    EXPECT_EQ(g_pie_a, 1.5);
    EXPECT_EQ(b, 42);
    EXPECT_EQ(g_pie_last, 7);
}

TEST_F(CallbackTest, EntriesCheckTheirLevel) {
    // At level 0 the entries print warning 3, and piecbk leaves pieCallbackSet at 0.
    state().level = 0;
    coretest::StdoutCapture out;
    plotlib::xmove(1, 2);
    plotlib::piecbk(window_callback);
    EXPECT_NE(out.text().find("Warning 3"), std::string::npos);
    EXPECT_EQ(state().pieCallbackSet, 0);
}

}  // namespace

}  // namespace plot_coordinates_test
