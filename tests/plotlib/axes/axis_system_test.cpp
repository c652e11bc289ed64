// The 2-D axis system: defaults, graf's checks and scaling, the side
// levels, centring, background, the transformation, the legend record and
// endgrf.
#include "plotlib/axes/axis_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "plotlib/axes/axis_clipping.h"
#include "plotlib/life/defaults.h"
#include "tests/plotlib/axes/axis_fixture.h"

namespace axis_system_test {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class AxisSystemTest : public axestest::AxisPlotTest {
protected:
    // graf with the output captured; the warning numbers it gave.
    std::vector<int> grafWarnings(double xa, double xe, double xor_, double xstep, double ya,
                                  double ye, double yor, double ystep) {
        // The capture has to be alive while graf runs, because graf prints its warnings to
        // standard output; axestest::warnings then pulls the warning numbers out of the captured
        // text in the order they were printed.
        coretest::StdoutCapture out;
        plotlib::graf(xa, xe, xor_, xstep, ya, ye, yor, ystep);
        return axestest::warnings(out.text());
    }
};

// The expected numbers are the library defaults for a fresh PPM plot: an axis rectangle 1980 by
// 1400 plot units whose lower left corner is at (494, 1799). Side levels are 4 on sides 1 and 4
// and 2 on sides 2 and 3. A clip margin and background colour of -1 are the defaults being checked
// here.
TEST_F(AxisSystemTest, DefaultsOfTheA4LandscapePage) {
    openPlot("PPM");
    const plotlib::LibraryState::AxisSystem& a = state().axis;
    EXPECT_EQ(a.axisLength[0], 1980);
    EXPECT_EQ(a.axisLength[1], 1400);
    EXPECT_EQ(a.axisLength[2], 1400);
    EXPECT_EQ(a.axisOriginX, 494);
    EXPECT_EQ(a.axisOriginY, 1799);
    EXPECT_EQ(a.sideLevel[0], 4);
    EXPECT_EQ(a.sideLevel[1], 2);
    EXPECT_EQ(a.sideLevel[2], 2);
    EXPECT_EQ(a.sideLevel[3], 4);
    EXPECT_EQ(a.clipMargin, -1);
    EXPECT_EQ(a.backgroundColour, -1);
    EXPECT_EQ(a.frameThickness, 1);
    EXPECT_EQ(a.dateSeparator[2], '-');
    EXPECT_EQ(a.colourBarSpace[1], 85);
    EXPECT_EQ(state().colourBarOn, 1);
    closePlot();
}

// A changed setting is back at its default with the next plot.
TEST_F(AxisSystemTest, EveryPlotStartsFromTheDefaults) {
    openPlot("PPM");
    plotlib::LibraryState::AxisSystem& a = state().axis;
    a.axisLength[0] = 500;
    a.axisOriginX = 7;
    a.labelDistance[1] = 99;
    a.sideLevel[2] = 0;
    std::strcpy(a.axisName[0], "Time");
    a.smithInverted = 1;
    closePlot();
    openPlot("PPM");
    const plotlib::LibraryState::AxisSystem& b = state().axis;
    EXPECT_EQ(b.axisLength[0], 1980);
    EXPECT_EQ(b.axisOriginX, 494);
    EXPECT_EQ(b.labelDistance[1], 24);
    EXPECT_EQ(b.sideLevel[2], 2);
    EXPECT_STREQ(b.axisName[0], "");
    EXPECT_EQ(b.smithInverted, 0);
    closePlot();
}

TEST_F(AxisSystemTest, GrafScalesAndOpensLevelTwo) {
    openPlot("PPM");
    // The factor is (axis length - 1) / range. For x that is 1979 / 10 = 197.9, and for y it is
    // 1399 / 5. That puts the axis end at 494 + 1979 = 2473 and the top at 1799 - 1399 = 400.
    EXPECT_TRUE(grafWarnings(0, 10, 0, 2, 0, 5, 0, 1).empty());
    const plotlib::LibraryState& s = state();
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.axis.axisKind, 0);
    EXPECT_DOUBLE_EQ(s.axis.xFactor, 197.9);
    EXPECT_DOUBLE_EQ(s.axis.yFactor, 1399.0 / 5);
    EXPECT_DOUBLE_EQ(s.axis.plotOriginX, 494);
    EXPECT_DOUBLE_EQ(s.axis.plotOriginY, 1799);
    EXPECT_EQ(s.axis.axisEndX, 2473);
    EXPECT_EQ(s.axis.axisTopY, 400);
    // The axis window lies one unit inside the axis rectangle on every side: 494 + 1 = 495, 400 +
    // 1 = 401, 2473 - 1 = 2472 and 1799 - 1 = 1798.
    const int window[4] = {495, 401, 2472, 1798};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.axisWindow[i], window[i]) << i;
    // The circle data lie midway in the rectangle: about (494 + 2473) / 2 and (400 + 1799) / 2,
    // with the radius half of the 1399-unit height.
    EXPECT_DOUBLE_EQ(s.axis.circleX, 1484);
    EXPECT_DOUBLE_EQ(s.axis.circleY, 1099);
    EXPECT_DOUBLE_EQ(s.axis.circleRadius, 699);
    double px, py;
    // The user corner (10, 5) maps to 494 + 10 * 197.9 = 2473 and 1799 - 5 * 279.8 = 400, the
    // upper right corner of the rectangle.
    plotlib::qqtrfxy(s, 10, 5, px, py);
    EXPECT_DOUBLE_EQ(px, 2473);
    EXPECT_DOUBLE_EQ(py, 400);
    closePlot();
}

// Every check of both axes runs before graf stops; the fatal ones leave
// level 1, the others only warn.
TEST_F(AxisSystemTest, GrafChecksBothAxes) {
    // Each case lists the warnings expected from graf in the order printed, x axis first, then y.
    // The level records whether the axis system was opened (2) or refused (1).
    struct Case {
        const char* what;
        double x[4], y[4];
        std::vector<int> warned;
        int level;
    } cases[] = {
        {"begin = end", {0, 0, 0, 1}, {0, 5, 0, 1}, {10, 50}, 1},
        {"step 0", {0, 10, 0, 0}, {0, 5, 0, 1}, {9}, 1},
        {"begin = end and step 0", {0, 0, 0, 0}, {0, 5, 0, 1}, {10, 9}, 1},
        {"both axes", {0, 0, 0, 1}, {5, 5, 5, 0}, {10, 50, 10, 9}, 1},
        {"reversed axis, wrong sign", {10, 0, 10, 2}, {0, 5, 0, 1}, {50}, 2},
        {"first label outside", {0, 10, 20, 2}, {0, 5, -1, 1}, {12, 12}, 2},
        {"NaN begin", {kNan, 10, 0, 2}, {0, 5, 0, 1}, {2}, 1},
        {"infinite step", {0, 10, 0, 2}, {0, 5, 0, kInf}, {2}, 1},
        {"infinite end", {0, kInf, 0, 2}, {0, 5, 0, 1}, {2}, 1},
    };
    // A fresh plot per case keeps the level and the axis settings of one case from leaking into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openPlot("PPM");
        EXPECT_EQ(grafWarnings(c.x[0], c.x[1], c.x[2], c.x[3], c.y[0], c.y[1], c.y[2], c.y[3]),
                  c.warned);
        EXPECT_EQ(state().level, c.level);
        closePlot();
    }
}

TEST_F(AxisSystemTest, GrafAndEndgrfOutsideTheirLevels) {
    openPlot("PPM");
    grafWarnings(0, 10, 0, 2, 0, 5, 0, 1);
    ASSERT_EQ(state().level, 2);
    // A second graf while level 2 is open gives warning 3 and changes nothing; xEnd keeps 10 from
    // the first call, not 100.
    EXPECT_EQ(grafWarnings(0, 100, 0, 20, 0, 50, 0, 10), std::vector<int>{3});
    EXPECT_DOUBLE_EQ(state().axis.xEnd, 10);
    closePlot();
    // After closePlot no plot is open, so endgrf is called outside its level and should warn with
    // number 3 as well.
    coretest::StdoutCapture out;
    plotlib::endgrf();
    EXPECT_EQ(axestest::warnings(out.text()), std::vector<int>{3});
}

// An axis with more ticks than plot units gets none: graf returns at once,
// with the axis system open.
TEST_F(AxisSystemTest, AxisWithTooManyTicksReturnsAtOnce) {
    openPlot("PPM");
    // Range 1e10 over step 1e-10 asks for 1e20 ticks. The time limit is there to catch a loop over
    // them, and warning 2 with level 2 shows graf gave up on the ticks but kept the axis system.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<int> w = grafWarnings(0, 1e10, 0, 1e-10, 0, 5, 0, 1);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 30.0);  // a hang, not a speed goal
    EXPECT_EQ(w, std::vector<int>{2});
    EXPECT_EQ(state().level, 2);
    closePlot();
}

TEST_F(AxisSystemTest, StoredLimitsAreOrderedUserValues) {
    struct Case {
        int logX, autoX;
        double xa, xe;
        double lo, hi;
    } cases[] = {
        {0, 0, 0, 10, 0, 10},
        {0, 0, 10, -4, -4, 10},
        {1, 0, 3, -1, 0.1, 1000},
        {1, 1, 0, 2, 0.5, 80},  // the data limits of automatic scaling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xa);
        plotlib::LibraryState& s = state();
        // With length 1001 the x factor is 1000 / (xe - xa), which is negative for the reversed
        // case 10 to -4. The y factor is 500 / 5 = 100.
        s.axis.axisLength[0] = 1001;
        s.axis.axisLength[1] = 501;
        s.axis.axisOriginX = 100;
        s.axis.axisOriginY = 900;
        // In the log cases xa and xe are exponents: 3 and -1 give the limits 0.1 and 1000, stored
        // low before high. When autoScale is on, the stored limits are dataMin and dataMax (0.5
        // and 80) instead.
        s.axis.logScale[0] = c.logX;
        s.axis.autoScale[0] = c.autoX;
        s.axis.dataMin[0] = 0.5;
        s.axis.dataMax[0] = 80;
        plotlib::qqaxsto(s, c.xa, c.xe, c.xa, 1, 0, 5, 0, 1);
        EXPECT_NEAR(s.axis.xMinValue, c.lo, 1e-12);
        EXPECT_NEAR(s.axis.xMaxValue, c.hi, 1e-9);
        EXPECT_DOUBLE_EQ(s.axis.xFactor, 1000 / (c.xe - c.xa));
        EXPECT_DOUBLE_EQ(s.axis.yFactor, 100);
        EXPECT_DOUBLE_EQ(s.axis.plotOriginX, 100);
        EXPECT_DOUBLE_EQ(s.axis.plotOriginY, 900);
    }
}

TEST_F(AxisSystemTest, TransformationOfEveryAxisKind) {
    plotlib::LibraryState& s = state();
    plotlib::LibraryState::AxisSystem& a = s.axis;
    // The shared transformation parameters: user begins (10, 1), factors (2, 3), plot origin (100,
    // 1000), and axis crossing (500, 600), which is the centre for the polar and Smith kinds.
    a.xBegin = 10;
    a.yBegin = 1;
    a.xFactor = 2;
    a.yFactor = 3;
    a.plotOriginX = 100;
    a.plotOriginY = 1000;
    a.crossingX = 500;
    a.crossingY = 600;
    a.nonPositiveLogValue = -1;
    struct Case {
        const char* what;
        int kind, logX, logY, nonPositive, quadrant, clockwise;
        double x, y, px, py;
    } cases[] = {
        {"linear", 0, 0, 0, 0, 0, 0, 20, 11, 120, 970},
        {"held at +1e6", 0, 0, 0, 0, 0, 0, 1e300, -1e300, 1e6, 1e6},
        {"held at -1e6", 0, 0, 0, 0, 0, 0, -3e9, 3e9, -1e6, -1e6},
        {"log", 0, 1, 1, 0, 0, 0, 1000, 100, 100 + (3 - 10) * 2, 1000 - (2 - 1) * 3},
        {"log substitute", 0, 1, 0, 1, 0, 0, -5, 1, 100 + (-1 - 10) * 2, 1000},
        {"polar", 1, 0, 0, 0, 0, 0, 10, 0, 520, 600},
        {"polar quarter", 1, 0, 0, 0, 1, 0, 10, 0, 500, 580},
        {"polar clockwise", 1, 0, 0, 0, 0, 1, 10, 3.1415927 / 2, 500, 620},
        {"Smith centre", 4, 0, 0, 0, 0, 0, 1, 0, 102, 997},
        {"Smith z = i", 4, 0, 0, 0, 0, 0, 0, 1, 102, 994},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.axisKind = c.kind;
        a.logScale[0] = c.logX;
        a.logScale[1] = c.logY;
        a.nonPositiveLog = c.nonPositive;
        a.polarQuadrant = c.quadrant;
        a.polarClockwise = c.clockwise;
        double px = 0, py = 0;
        plotlib::qqtrfxy(s, c.x, c.y, px, py);
        EXPECT_NEAR(px, c.px, 1e-4);
        EXPECT_NEAR(py, c.py, 1e-4);
    }
    // Without a substitute a non-positive log value gives no number; it is
    // not held to the limits.
    a.axisKind = 0;
    a.logScale[0] = 1;
    a.nonPositiveLog = 0;
    double px = 0, py = 0;
    // No substitute and log x: the NaN result shows qqtrfxy gives no point and skips the ±1e6
    // hold.
    plotlib::qqtrfxy(s, -1, 1, px, py);
    EXPECT_TRUE(std::isnan(px));
    // qqaxrad gives 0 for the linear kind. For polar it gives the radius in plot units, 3 * factor
    // 2 = 6.
    EXPECT_EQ(plotlib::qqaxrad(s, 3), 0);
    a.axisKind = 1;
    EXPECT_EQ(plotlib::qqaxrad(s, 3), 6);
}

// The side's level takes the axis name, labels, ticks and line away in this
// order; the second call gives every setting back.
TEST_F(AxisSystemTest, SideLevelsReduceTheAxisAndAreUndone) {
    struct Case {
        int level;
        int line, ticks, labels;
        bool name;
    } cases[] = {
        {4, 1, 3, 5, true}, {3, 1, 3, 5, false}, {2, 1, 3, 0, false},
        {1, 1, 0, 0, false}, {0, 0, 0, 0, false},
    };
    plotlib::LibraryState& s = state();
    for (int side = 1; side <= 4; ++side) {
        // Sides 1 and 3 belong to the x axis (index 0) and sides 2 and 4 to the y axis (index 1).
        const int k = side == 1 || side == 3 ? 0 : 1;
        for (const Case& c : cases) {
            // side * 10 + level names the failing case in the trace, for example 32 for side 3 at
            // level 2.
            SCOPED_TRACE(side * 10 + c.level);
            plotlib::LibraryState::AxisSystem& a = s.axis;
            a.axisLineOn[k] = 1;
            a.ticksPerLabel[k] = 3;
            a.labelType[k] = 5;
            std::strcpy(a.axisName[k], "Voltage");
            // The other axis gets an unusual value, 7, so any write to it by qqaxside is caught.
            a.axisLineOn[1 - k] = 7;
            a.sideLevel[side - 1] = c.level;
            // The last argument 0 applies the side's level and 1 restores the saved settings. The
            // restore is checked after every level, so each apply must be undone before the next
            // one.
            plotlib::qqaxside(s, side, 0);
            EXPECT_EQ(a.axisLineOn[k], c.line);
            EXPECT_EQ(a.ticksPerLabel[k], c.ticks);
            EXPECT_EQ(a.labelType[k], c.labels);
            EXPECT_STREQ(a.axisName[k], c.name ? "Voltage" : "");
            EXPECT_EQ(a.axisLineOn[1 - k], 7);  // the other axis is left alone
            plotlib::qqaxside(s, side, 1);
            EXPECT_EQ(a.axisLineOn[k], 1);
            EXPECT_EQ(a.ticksPerLabel[k], 3);
            EXPECT_EQ(a.labelType[k], 5);
            EXPECT_STREQ(a.axisName[k], "Voltage");
        }
    }
}

// Extents outside the axis rectangle, with labels along both axes so that
// the label extent is the character height.
TEST_F(AxisSystemTest, SideExtents) {
    openPlot("PPM");
    plotlib::LibraryState& s = state();
    // A character height of 36 and labels along the y axis make every label extent 36. Extents are
    // built from tick 24, label 36, gap 24, and for the name 30 + 36.
    s.charHeight = 36;
    s.axis.labelOrientation[1] = 1;
    struct Case {
        int side, level, tickPos, labelType;
        const char* name;
        int extent;
    } cases[] = {
        {0, 4, 0, 1, "", 24 + 36 + 24},
        {0, 4, 0, 1, "Time", 24 + 36 + 24 + 30 + 36},
        {0, 3, 0, 1, "Time", 24 + 36 + 24},
        {0, 4, 2, 1, "", 12 + 36 + 24},
        {0, 4, 1, 1, "", 36 + 24},  // ticks inside
        {0, 4, 0, 0, "Time", 24 + 30 + 36},
        {2, 2, 0, 1, "Time", 24},
        {2, 1, 0, 1, "Time", 0},
        {3, 4, 0, 1, "", 24 + 36 + 24},
        {1, 2, 2, 1, "", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side * 100 + c.level * 10 + c.tickPos);
        // Sides here count from 0: sides 0 and 2 use the x axis settings, 1 and 3 the y axis.
        const int k = c.side == 0 || c.side == 2 ? 0 : 1;
        s.axis.sideLevel[c.side] = c.level;
        s.axis.tickPosition[k] = c.tickPos;
        s.axis.labelType[k] = c.labelType;
        std::strcpy(s.axis.axisName[k], c.name);
        EXPECT_EQ(plotlib::qqsidext(s, c.side), c.extent);
    }
    closePlot();
}

// Centring leaves the same room on both sides of the axis rectangle with
// everything drawn round it (to a unit).
TEST_F(AxisSystemTest, CentringBalancesThePage) {
    struct Case {
        const char* what;
        const char* title;
        int titleBelow, colourBar, secondaryOff;
        int top, bottom, left, right;  // extents round the rectangle
    } cases[] = {
        {"axes only", "", 0, 0, 0, 24, 84, 84, 24},
        {"no top and right axes", "", 0, 0, 1, 0, 84, 84, 0},
        {"title above", "Title", 0, 0, 0, 269, 84, 84, 24},
        {"title below", "Title", 1, 0, 0, 24, 179, 84, 24},
        {"colour bar on the right", "", 0, 1, 0, 24, 84, 84, 194},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openPlot("PPM");
        plotlib::LibraryState& s = state();
        s.charHeight = 36;
        s.axis.labelOrientation[1] = 1;
        s.axis.labelType[2] = 0;
        std::strcpy(s.axis.titleLines[0], c.title);
        s.axis.titleBelow = c.titleBelow;
        s.axis.colourBarPending = c.colourBar;
        s.axis.secondaryAxesOff = c.secondaryOff;
        s.axis.centring = 1;
        grafWarnings(0, 10, 0, 2, 0, 5, 0, 1);
        ASSERT_EQ(s.level, 2);
        // Centring value 2 records that graf has moved the origin. The room is then page width
        // 2969 or height 2099 minus the shifted rectangle and its extents, compared with a
        // tolerance of 2 units.
        EXPECT_EQ(s.axis.centring, 2);
        const int left = s.originX + 494 - c.left;
        const int right = 2969 - (s.originX + 494 + 1979 + c.right);
        const int top = s.originY + 1799 - 1399 - c.top;
        const int bottom = 2099 - (s.originY + 1799 + c.bottom);
        EXPECT_LE(std::abs(left - right), 2) << left << " " << right;
        EXPECT_LE(std::abs(top - bottom), 2) << top << " " << bottom;
        closePlot();
    }
}

// Crossed axes meet at the user origin: found by the transformation, or
// given, the axis origin then following from it.
TEST_F(AxisSystemTest, CrossedAxes) {
    openPlot("PPM");
    state().axis.crossedAxes = 1;
    // With -5..5 and -2..2 the crossing falls mid-axis: 494 + 5 * 197.9 ≈ 1484 and 1799 - 2 *
    // 349.75 ≈ 1100.
    EXPECT_TRUE(grafWarnings(-5, 5, -5, 1, -2, 2, -2, 1).empty());
    EXPECT_EQ(state().level, 2);
    EXPECT_EQ(state().axis.crossingX, 1484);
    EXPECT_EQ(state().axis.crossingY, 1100);
    closePlot();

    openPlot("PPM");
    state().axis.crossedAxes = 1;
    // With a given crossing at (1000, 1000), the axis origin is worked back from it: 1000 - 5 *
    // 197.9 ≈ 11 and 1000 + 2 * 349.75 ≈ 1699.
    state().axis.crossingGiven = 1;
    state().axis.crossingX = 1000;
    state().axis.crossingY = 1000;
    grafWarnings(-5, 5, -5, 1, -2, 2, -2, 1);
    EXPECT_EQ(state().axis.axisOriginX, 11);
    EXPECT_EQ(state().axis.axisOriginY, 1699);
    EXPECT_DOUBLE_EQ(state().axis.plotOriginY, 1699);
    closePlot();

    // Ranges whose span overflows a double still put the origin in the
    // middle of the axis.
    openPlot("PPM");
    state().axis.crossedAxes = 1;
    state().axis.crossingGiven = 1;
    state().axis.crossingX = 1000;
    state().axis.crossingY = 1000;
    // 1e308 - (-1e308) overflows to infinity, yet the expected origin matches the previous block,
    // so the crossing must be found without using that span.
    grafWarnings(-1e308, 1e308, -1e308, 1e307, -1e308, 1e308, -1e308, 1e307);
    EXPECT_EQ(state().level, 2);
    EXPECT_EQ(state().axis.axisOriginX, 11);
    EXPECT_EQ(state().axis.axisOriginY, 1699);
    closePlot();

    struct Case {
        int logY;
        double ya, ye;
        int warning;
    } cases[] = {{1, 0, 2, 150}, {0, 1, 5, 151}, {0, -5, -1, 151}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        openPlot("PPM");
        state().axis.crossedAxes = 1;
        state().axis.logScale[1] = c.logY;
        EXPECT_EQ(grafWarnings(-5, 5, -5, 1, c.ya, c.ye, c.ya, 1), std::vector<int>{c.warning});
        EXPECT_EQ(state().level, 1);
        closePlot();
    }
}

// endgrf returns to level 1, resets the curve numbering and the legend,
// and releases a held clipping window.
TEST_F(AxisSystemTest, EndgrfClosesTheAxisSystem) {
    openPlot("PPM");
    grafWarnings(0, 10, 0, 2, 0, 5, 0, 1);
    plotlib::LibraryState& s = state();
    s.axis.curveCount = 5;
    s.legendCount = 4;
    s.cycleIndex = 7;
    s.symbolNumber = 3;
    s.axis.colourBarPending = 1;
    // The page's right clip edge is saved before qqclpwin(s, 0) narrows the clip window, so the
    // check after endgrf shows the page window was restored.
    const int pageRight = s.clipXMax;
    plotlib::qqclpwin(s, 0);
    // clipHold is reset by endgrf, while clipShape is expected to stay at 1.
    s.clipHold = 2;
    s.clipShape = 1;
    plotlib::endgrf();
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.axis.curveCount, 1);
    EXPECT_EQ(s.legendCount, 0);
    EXPECT_EQ(s.cycleIndex, 1);
    EXPECT_EQ(s.symbolNumber, 0);
    EXPECT_EQ(s.axis.colourBarPending, 0);
    EXPECT_EQ(s.clipHold, 0);
    EXPECT_EQ(s.clipShape, 1);
    EXPECT_EQ(s.clipXMax, pageRight);
    // The scaling stays until the next axis system.
    EXPECT_DOUBLE_EQ(s.axis.xFactor, 197.9);
    closePlot();
}

TEST_F(AxisSystemTest, LegendRecordKeepsTheCurveAttributes) {
    openPlot("PPM");
    plotlib::LibraryState& s = state();
    s.lineStyle = 3;
    s.dashCount = 2;
    s.dashLength[0] = 10;
    s.dashLength[1] = 5;
    s.lineWidth = 4;
    s.fillPattern = 12;
    s.symbolNumber = 6;
    s.axis.symbolColour = 9;
    s.axis.curveThickness = 2;
    struct Case {
        int n, step, fill, recordOff;
        int style, symbol, pattern, count;
    } cases[] = {
        {1, 1, 1, 0, 3, 6, 12, 1},
        {2, 0, 0, 0, 3, -1, -1, 2},
        {3, -1, 1, 0, -1, 6, 12, 3},
        {85, 1, 1, 0, 0, 0, 0, 85},  // counted, not kept
        {4, 1, 1, 1, 0, 0, 0, 85},   // recording off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        s.axis.symbolStep = c.step;
        s.axis.legendFill = c.fill;
        s.legendRecordOff = c.recordOff;
        plotlib::qqlegrec(s, c.n);
        EXPECT_EQ(s.legendCount, c.count);
        // Entries are only compared for kept records; curve 85 has no table slot and case 4 wrote
        // none.
        if (c.n > 80 || c.recordOff == 1) continue;
        const plotlib::LibraryState::LegendEntry& e = s.legendTable[c.n];
        EXPECT_EQ(e.lineStyle, c.style);
        EXPECT_EQ(e.symbolNumber, c.symbol);
        EXPECT_EQ(e.shadingPattern, c.pattern);
        EXPECT_EQ(e.lineWidth, 4);
        EXPECT_EQ(e.curveThickness, 2);
        EXPECT_EQ(e.symbolColour, 9);
        EXPECT_EQ(e.currentColour, s.currentColour);
        if (c.style != -1) {
            EXPECT_EQ(e.dashCount, 2);
            EXPECT_EQ(e.dashLength[1], 5);
        } else {
            EXPECT_EQ(e.dashCount, 0);  // left as it was
        }
    }
    // Entry 4 was only offered with recording off, so it still holds 0 from the start of the plot.
    EXPECT_EQ(s.legendTable[4].lineStyle, 0);
    closePlot();
}

// The legend rectangle is shielded once, for curve 1, at its given place
// or in the upper right corner of the axis rectangle.
TEST_F(AxisSystemTest, LegendShieldForTheFirstCurve) {
    struct Case {
        int autoPlace, n;
        int regions;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {0, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoPlace * 10 + c.n);
        openPlot("PPM");
        grafWarnings(0, 10, 0, 2, 0, 5, 0, 1);
        plotlib::LibraryState& s = state();
        s.legendShield = 1;
        s.legendAutoPlace = c.autoPlace;
        s.legendX = 600;
        s.legendY = 500;
        s.legendWidth = 300;
        s.legendHeight = 200;
        s.legendInset = 1.0;
        const int before = s.shields.shieldRegionCount;
        plotlib::qqlegrec(s, c.n);
        EXPECT_EQ(s.shields.shieldRegionCount - before, c.regions);
        EXPECT_EQ(s.shields.shieldAutoKind, 0);
        // The shield flag is cleared before closing so the next case starts from openPlot's
        // defaults.
        s.legendShield = 0;
        closePlot();
    }
}

TEST_F(AxisSystemTest, SwapsAreBounded) {
    char a[16] = "abcdefgh", b[16] = "xyz", buffer[8];
    // The last argument caps the copy. a receives "xyz" whole, but b receives only the first five
    // characters of "abcdefgh", through the 8-byte buffer.
    plotlib::qqswaps(a, b, buffer, 5);
    EXPECT_STREQ(a, "xyz");
    EXPECT_STREQ(b, "abcde");  // at most five characters
    int i = 1, j = 2;
    plotlib::qqswapi(i, j);
    EXPECT_EQ(i, 2);
    double x = 1.5, y = -2.5;
    plotlib::qqswapd(x, y);
    EXPECT_EQ(x, -2.5);
    EXPECT_EQ(y, 1.5);
}

// graf on the raster page: axes with labels and name on the bottom and
// left, line and ticks only on top and right, a frame; the background fill
// covers the axis area.
class AxisPictureTest : public AxisSystemTest {
protected:
    // Whether any pixel of the page rectangle (plot units) differs from the
    // background.
    bool ink(const testsupport::Picture& p, double scale, int x1, int y1, int x2, int y2) {
        // Plot units are multiplied by the device scale to get pixel rows and columns, both ends
        // inclusive. The pixel at (0, 0) serves as the background colour.
        for (int y = static_cast<int>(y1 * scale); y <= static_cast<int>(y2 * scale); ++y)
            for (int x = static_cast<int>(x1 * scale); x <= static_cast<int>(x2 * scale); ++x) {
                const uint8_t* q = &p.rgb[3 * (static_cast<size_t>(y) * p.width + x)];
                if (q[0] != p.rgb[0] || q[1] != p.rgb[1] || q[2] != p.rgb[2]) return true;
            }
        return false;
    }
    testsupport::Picture draw(void (*settings)(plotlib::LibraryState&), double& scale) {
        openPlot("PPM");
        // The file name and scale are read while the plot is open, because the PPM file can only
        // be read after closePlot has written it.
        const std::string name = state().plotFileName;
        scale = state().deviceScale;
        std::strcpy(state().axis.axisName[0], "Time");
        std::strcpy(state().axis.axisName[1], "Voltage");
        // The settings callback runs after the axis names are set and before graf, so a case can
        // change anything graf reads.
        settings(state());
        grafWarnings(0, 10, 0, 2, 0, 5, 0, 1);
        closePlot();
        testsupport::Picture p;
        EXPECT_TRUE(testsupport::readPpm(name, p)) << name;
        return p;
    }
};

TEST_F(AxisPictureTest, SidesDrawWhatTheirLevelsSay) {
    double scale = 0;
    const testsupport::Picture p = draw([](plotlib::LibraryState&) {}, scale);
    ASSERT_GT(p.width, 0);
    // Bottom: labels and name below the ticks; top: ticks, nothing beyond.
    EXPECT_TRUE(ink(p, scale, 494, 1830, 2473, 1900));
    EXPECT_TRUE(ink(p, scale, 494, 1930, 2473, 2000));
    EXPECT_TRUE(ink(p, scale, 494, 380, 2473, 398));
    EXPECT_FALSE(ink(p, scale, 440, 100, 2520, 370));
    // Left: labels; right: ticks only.
    EXPECT_TRUE(ink(p, scale, 300, 400, 465, 1799));
    EXPECT_TRUE(ink(p, scale, 2476, 400, 2495, 1799));
    EXPECT_FALSE(ink(p, scale, 2505, 380, 2960, 1830));
    // The inside stays empty apart from the frame.
    EXPECT_FALSE(ink(p, scale, 520, 430, 2440, 1770));
}

TEST_F(AxisPictureTest, BackgroundFillsTheAxisArea) {
    double scale = 0;
    const testsupport::Picture p = draw(
        [](plotlib::LibraryState& s) {
            s.axis.backgroundColour = 3;
            s.axis.secondaryAxesOff = 1;
        },
        scale);
    ASSERT_GT(p.width, 0);
    // With a background colour set, the middle of the rectangle and a point just inside its corner
    // are coloured. With secondary axes off, nothing appears right of the rectangle.
    EXPECT_TRUE(ink(p, scale, 1400, 1000, 1400, 1000));
    EXPECT_TRUE(ink(p, scale, 520, 430, 520, 430));
    EXPECT_FALSE(ink(p, scale, 2505, 380, 2960, 1830));
}

// Polar and Smith-chart systems get a filled circle round their centre
// instead of the rectangle; the current colour is kept.
TEST_F(AxisPictureTest, BackgroundOfRoundSystemsIsACircle) {
    for (int kind : {1, 4}) {
        SCOPED_TRACE(kind);
        openPlot("PPM");
        const std::string name = state().plotFileName;
        const double scale = state().deviceScale;
        plotlib::LibraryState& s = state();
        s.axis.axisKind = kind;
        s.axis.backgroundColour = 3;
        s.axis.crossingX = 1400;
        s.axis.crossingY = 1000;
        // Axis length 800 gives a radius of 400 around (1400, 1000). y = 1380 is 380 below the
        // centre, inside; 1420 and beyond are outside. The corner box's nearest point (1060, 660)
        // is 340 units away on each axis, about 481 from the centre, so it lies in the bounding
        // square but outside the circle.
        s.axis.axisLength[0] = 800;  // radius 400
        const plotlib::ColourValue colour = s.currentColour;
        const int pattern = s.fillPattern;
        plotlib::qqaxbgd(s);
        // qqaxbgd fills with its own colour and pattern, and the checks show both are set back
        // afterwards.
        EXPECT_EQ(s.currentColour, colour);
        EXPECT_EQ(s.fillPattern, pattern);
        closePlot();
        testsupport::Picture p;
        ASSERT_TRUE(testsupport::readPpm(name, p));
        EXPECT_TRUE(ink(p, scale, 1400, 1000, 1400, 1000));
        EXPECT_TRUE(ink(p, scale, 1400, 1380, 1400, 1380));
        EXPECT_FALSE(ink(p, scale, 1010, 610, 1060, 660));   // corner of the square
        EXPECT_FALSE(ink(p, scale, 1400, 1420, 1400, 1500));
    }
}

// Map axis systems: a world projection fills its outline, an azimuthal
// hemisphere its circle, whose corners of the axis rectangle stay empty.
TEST_F(AxisPictureTest, BackgroundOfMapsFollowsTheirOutline) {
    struct Case {
        const char* projection;
        double ya, ye, ystep;
        bool cornersEmpty;
    } cases[] = {{"MOLL", -90, 90, 30, false}, {"ORTH", -90, 90, 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projection);
        openPlot("PPM");
        const std::string name = state().plotFileName;
        const double scale = state().deviceScale;
        plotlib::LibraryState& s = state();
        s.axis.backgroundColour = 3;
        {
            // The capture only keeps projct and grafmp output off the test log; their text is not
            // checked.
            coretest::StdoutCapture quiet;
            plotlib::projct(c.projection);
            plotlib::grafmp(-180, 180, -180, 90, c.ya, c.ye, c.ya, c.ystep);
        }
        ASSERT_EQ(s.level, 2);
        const int left = s.axis.axisOriginX, top = s.axis.axisTopY;
        const int right = s.axis.axisEndX, bottom = s.axis.axisOriginY;
        // The centre and a point 20 units below the top edge lie inside both outlines, so both
        // must be filled.
        const int cx = (left + right) / 2, cy = (top + bottom) / 2;
        closePlot();
        testsupport::Picture p;
        ASSERT_TRUE(testsupport::readPpm(name, p));
        EXPECT_TRUE(ink(p, scale, cx, cy, cx, cy));
        EXPECT_TRUE(ink(p, scale, cx, top + 20, cx, top + 20));
        if (c.cornersEmpty) {
            EXPECT_FALSE(ink(p, scale, left + 2, top + 2, left + 30, top + 30));
            EXPECT_FALSE(ink(p, scale, right - 30, bottom - 30, right - 2, bottom - 2));
        }
    }
}

}  // namespace

}  // namespace axis_system_test
