// Filled rectangles and polygons, hatch patterns and the public areaf.
#include "plotlib/draw/fills.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>

#include "plotlib/gravex.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/draw/fill_fixture.h"

namespace fills_test {

namespace {

using drawtest::FillTest;
using drawtest::Segment;

TEST_F(FillTest, PredefinedPatternsSetTheirParts) {
    struct Case {
        int n, angle, type, density, cross;
        double spacing;
        int mode, step;
    } cases[] = {
        {1, 45, 1, 5, 0, 25 + 1.9998999834060669, 0, 0},
        {2, 150, 4, 5, 0, 1.0, 8, 29},
        {5, 45, 1, 5, 1, 25 + 1.9998999834060669, 0, 0},
        {6, 135, 2, 1, 0, 20.0, 2, 1},
        {8, 30, 1, 4, 0, 20 + 1.9998999834060669, 0, 0},
        {11, 45, 3, 1, 0, 15.0, 3, 1},
        {12, 70, 4, 7, 0, 1.0, 8, 39},
        {16, 0, 1, 0, 0, 0.99999, 0, 0},
        {17, 0, 5, 5, 0, 25 + 1.9998999834060669, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        plotlib::LibraryState& s = state();
        s.hatchMode = 0;
        s.hatchStep = 0;
        plotlib::qqselpat(s, c.n);
        EXPECT_EQ(s.fillPattern, c.n);
        EXPECT_EQ(s.hatchAngle, c.angle);
        EXPECT_EQ(s.patternType, c.type);
        EXPECT_EQ(s.patternDensity, c.density);
        EXPECT_EQ(s.crossHatch, c.cross);
        EXPECT_DOUBLE_EQ(s.hatchSpacing, c.spacing);
        if (c.mode != 0) {
            EXPECT_EQ(s.hatchMode, c.mode);
            EXPECT_EQ(s.hatchStep, c.step);
        }
    }
}

// 16 is the solid pattern; the code 100 has the same parts but is hatched.
TEST_F(FillTest, SolidIsSixteenNotItsCode) {
    plotlib::qqselpat(state(), 100);
    const double spacing = state().hatchSpacing;
    EXPECT_EQ(state().fillPattern, 100);
    plotlib::qqselpat(state(), 16);
    EXPECT_EQ(state().fillPattern, 16);
    EXPECT_DOUBLE_EQ(state().hatchSpacing, spacing);
}

TEST_F(FillTest, DensityZeroOnWmfIsCloser) {
    state().deviceCode = 221;
    plotlib::qqselpat(state(), 16);
    EXPECT_DOUBLE_EQ(state().hatchSpacing, 0.39999);
    state().patternScale = 2.0;
    plotlib::qqselpat(state(), 1);
    EXPECT_DOUBLE_EQ(state().hatchSpacing, 2.0 * (25 + 1.9998999834060669));
}

TEST_F(FillTest, NegativePatternWarnsAndKeepsTheOld) {
    plotlib::qqselpat(state(), 5);
    coretest::StdoutCapture out;
    plotlib::qqselpat(state(), -3);
    EXPECT_NE(out.text().find("Warning 2: Incorrect parameter"), std::string::npos);
    EXPECT_NE(out.text().find("(-3)"), std::string::npos);
    EXPECT_EQ(state().fillPattern, 5);
    EXPECT_EQ(state().crossHatch, 1);
}

// The directions of the hatch lines of a square for a few patterns.
TEST_F(FillTest, HatchDirectionsFollowAngleAndCross) {
    struct Case {
        int angle, cross;
        std::set<int> directions;  // page degrees, y down
    } cases[] = {
        {45, 1, {45, 135}},   // pattern 5: 45 and 45 + 90
        {135, 0, {45}},       // pattern 3: 135 only
        {135, 1, {45, 135}},  // second pass at 180 - 135
        {0, 1, {0, 90}},      // pattern 10
        {30, 0, {150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle * 10 + c.cross);
        points.clear();
        plotlib::qqpatset(state(), c.angle, 1, 5, c.cross);
        double xs[4] = {100, 400, 400, 100};
        double ys[4] = {100, 100, 400, 400};
        plotlib::qqfilply(state(), xs, ys, 4);
        std::set<int> seen;
        for (const Segment& s : segments())
            if (s.length() > 1.0) seen.insert(static_cast<int>(std::lround(s.direction())));
        // Rotation angles turn counter-clockwise in the rotated frame; on the
        // page (y down) a hatch angle a shows as the direction 180 - a.
        std::set<int> expected;
        for (int d : c.directions) expected.insert(d);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(state().hatchRotation, 0);
    }
}

// Every hatch line lies inside the polygon and the spacing is as set.
TEST_F(FillTest, HorizontalHatchLinesStayInsideAndKeepTheirSpacing) {
    plotlib::qqpatset(state(), 0, 1, 2, 0);  // spacing 11.9999
    double xs[3] = {100, 300, 100};
    double ys[3] = {100, 300, 300};
    plotlib::qqfilply(state(), xs, ys, 3);
    std::vector<Segment> lines = segments();
    ASSERT_GT(lines.size(), 10u);
    for (const Segment& s : lines) {
        EXPECT_DOUBLE_EQ(s.y1, s.y2);
        EXPECT_GE(std::min(s.x1, s.x2), 100 - 1e-9);
        EXPECT_LE(std::max(s.x1, s.x2), s.y1 + 1e-9);  // left of the hypotenuse
    }
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NEAR(std::fabs(lines[i].y1 - lines[i - 1].y1), 5 * 2 + 1.9998999834060669, 1e-9);
}

// Pattern 17 hatches with the long-dot style and gives the user's dash
// pattern back afterwards.
TEST_F(FillTest, DashedPatternUsesLongDotsAndRestoresTheUserPattern) {
    const int mine[2] = {40, 20};
    plotlib::myline(mine, 2);
    plotlib::qqselpat(state(), 17);
    double xs[4] = {100, 1100, 1100, 100};
    double ys[4] = {100, 100, 200, 200};
    plotlib::qqfilply(state(), xs, ys, 4);
    // Each 1000-unit scan line is broken into many dashes.
    std::vector<Segment> lines = segments();
    EXPECT_GT(lines.size(), 4u * 20u);
    for (const Segment& s : lines) EXPECT_LT(s.length(), 100.0);
    EXPECT_EQ(state().lineStyle, 0);
    ASSERT_EQ(state().dashCount, 2);
    EXPECT_EQ(state().dashLength[0], 40);
    EXPECT_EQ(state().dashLength[1], 20);
    EXPECT_EQ(state().fillPattern, 17);
}

// Hatch groups of the dot types: hatchMode lines counted as drawn (the last
// of them left out), then hatchStep lines left out.
TEST_F(FillTest, HatchGroupsLeaveOutLines) {
    plotlib::qqpatset(state(), 0, 3, 1, 0);  // spacing 15, mode 3, step 1
    double xs[4] = {0, 100, 100, 0};
    double ys[4] = {0, 0, 300, 300};
    plotlib::qqfilply(state(), xs, ys, 4);
    std::set<long> rows;
    for (const Segment& s : segments()) rows.insert(std::lround(s.y1));
    // Lines at 0, 15, ... 285 (the one at 300 only touches the top): the
    // third of every four is left out.
    std::set<long> expected;
    for (int index = 0; index < 20; ++index)
        if (index % 4 != 2) expected.insert(15L * index);
    EXPECT_EQ(rows, expected);
}

// A polygon far beyond the page is hatched only where it can show, and the
// fill ends promptly.
TEST_F(FillTest, HugePolygonIsHatchedOnlyInsideTheWindow) {
    plotlib::qqselpat(state(), 10);  // 0 and 90 degrees, spacing 27
    const double big = 2147483647.0;
    double xs[4] = {-big, big, big, -big};
    double ys[4] = {-big, -big, big, big};
    plotlib::qqfilply(state(), xs, ys, 4);
    const std::vector<Segment> lines = segments();
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 400u);
    for (const Segment& s : lines) {
        EXPECT_GE(std::min(s.x1, s.x2), -1.0);
        EXPECT_LE(std::max(s.x1, s.x2), 2970.0);
        EXPECT_GE(std::min(s.y1, s.y2), -1.0);
        EXPECT_LE(std::max(s.y1, s.y2), 2100.0);
    }
}

TEST_F(FillTest, NotANumberInAPolygonFillsNothing) {
    plotlib::qqselpat(state(), 1);
    double xs[3] = {0, NAN, 100};
    double ys[3] = {0, 100, 100};
    plotlib::qqfilply(state(), xs, ys, 3);
    EXPECT_TRUE(segments().empty());
}

// The solid pattern on a device without a fill: outline, then lines closer
// than one unit.
TEST_F(FillTest, SolidOnMetafileIsOutlineAndDenseLines) {
    plotlib::qqselpat(state(), 16);
    double xs[4] = {10, 20, 20, 10};
    double ys[4] = {10, 10, 20, 20};
    plotlib::qqfilply(state(), xs, ys, 4);
    std::vector<Segment> lines = segments();
    ASSERT_GE(lines.size(), 4u + 10u);
    EXPECT_DOUBLE_EQ(lines[0].x1, 10);
    EXPECT_DOUBLE_EQ(lines[0].y1, 10);
    int horizontal = 0;
    for (size_t i = 4; i < lines.size(); ++i) horizontal += lines[i].y1 == lines[i].y2;
    EXPECT_GE(horizontal, 10);
}

// Rectangles on the line-fill devices: lines 1.4 apart, cut to the window.
TEST_F(FillTest, RectangleOnMetafileIsLinesInsideTheWindow) {
    state().clipXMin = 50;
    state().clipYMin = 50;
    plotlib::qqfilrct(state(), 0, 0, 100, 60, 3);
    std::vector<Segment> lines = segments();
    ASSERT_EQ(lines.size(), 9u);  // y = 50, 51.4 ... 60.2 and the last at 60
    for (const Segment& s : lines) {
        EXPECT_DOUBLE_EQ(s.x1, 50);
        EXPECT_DOUBLE_EQ(s.x2, 100);
    }
    EXPECT_DOUBLE_EQ(lines.back().y1, 60);
    points.clear();
    plotlib::qqfilrct(state(), 0, 0, 40, 40, 3);  // wholly outside: nothing
    EXPECT_TRUE(points.empty());
}

TEST_F(FillTest, ZeroWidthRectangleOnPostScriptIsWidened) {
    state().deviceCode = 501;
    state().pageWidthDev = 2099;  // upright page: y from the bottom
    state().pageHeightDev = 2969;
    state().clipXMax = 2099;
    state().clipYMax = 2969;
    state().colourTable[3] = 0x00102030;
    plotlib::qqfilrct(state(), 100, 200, 100, 300, 3);
    // The record starts with the first number (a leading blank is not kept).
    EXPECT_EQ(dev_.waiting(), "98 2769 102 2669 16 32 48 e ");
}

TEST_F(FillTest, RectangleOnJavaIsFillRect) {
    state().deviceCode = 701;
    state().originX = 5;
    plotlib::qqfilrct(state(), 10, 20, 20, 25, 0x01030201);
    const std::string text = dev_.written();
    EXPECT_NE(text.find("  g.setColor (new Color (1,2,3));\n  g.fillRect (15,20,11,6);\n"), std::string::npos)
        << text;
}

class AreafTest : public coretest::LibraryTest {
protected:
    void SetUp() override {
        coretest::LibraryTest::SetUp();
        plotlib::LibraryState& s = state();
        s.level = 1;
        s.deviceCode = 201;
        s.deviceScale = 1.0;
        s.pageWidthDev = 2969;
        s.pageHeightDev = 2099;
        plotlib::qqlindef(s);
        s.dashCount = 1;
        s.dashLength[0] = 1;
        s.lineWidth = 1;
        plotlib::qqfildef(s);
        plotlib::qqselpat(s, 0);
        plotlib::qqdspsnk(&AreafTest::take, this);
    }
    void TearDown() override {
        plotlib::qqdspsnk(nullptr, nullptr);
        coretest::LibraryTest::TearDown();
    }
    static void take(void* self, const plotlib::DispatchRecord& r) {
        if (!r.colour) static_cast<AreafTest*>(self)->ops.push_back(r.op);
    }
    std::vector<int> ops;
};

TEST_F(AreafTest, PointCountsAndSwitches) {
    struct Case {
        int n;
        int outline, pattern;
        bool same;
        size_t deviceOps;
        const char* warning;
    } cases[] = {
        {0, 1, 0, false, 0, "(0)"},
        {-4, 1, 0, false, 0, "(-4)"},
        {1, 1, 0, true, 2, nullptr},  // one point: move and draw in place
        {3, 0, 0, true, 0, nullptr},  // neither outline nor pattern
        {3, 1, 0, true, 2, nullptr},
        {3, 0, 0, false, 0, nullptr},
        {3, 1, 0, false, 4, nullptr},  // closed triangle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n * 100 + c.outline * 10 + c.same);
        ops.clear();
        state().outlineOn = c.outline;
        plotlib::qqselpat(state(), c.pattern);
        const int nx[3] = {100, c.same ? 100 : 200, c.same ? 100 : 200};
        const int ny[3] = {100, 100, c.same ? 100 : 200};
        coretest::StdoutCapture out;
        plotlib::areaf(nx, ny, c.n);
        plotlib::qqflush(state());
        EXPECT_EQ(ops.size(), c.deviceOps);
        if (c.warning != nullptr) {
            EXPECT_NE(out.text().find("Warning 2"), std::string::npos);
            EXPECT_NE(out.text().find(c.warning), std::string::npos);
        }
    }
}

TEST_F(AreafTest, LongPolygonIsOutlinedAndFilled) {
    std::vector<int> nx, ny;
    for (int i = 0; i < 40; ++i) {
        const double a = i * 2 * 3.14159265 / 40;
        nx.push_back(static_cast<int>(500 + 200 * std::cos(a)));
        ny.push_back(static_cast<int>(500 + 200 * std::sin(a)));
    }
    plotlib::qqselpat(state(), 1);
    plotlib::areaf(nx.data(), ny.data(), 40);
    plotlib::qqflush(state());
    EXPECT_GT(ops.size(), 41u + 20u);
}

}  // namespace

}  // namespace fills_test
