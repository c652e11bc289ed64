// Plot symbols and frames.
#include "plotlib/draw/symbols.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "tests/plotlib/draw/fill_fixture.h"

namespace symbols_test {

namespace {

using drawtest::FillTest;
using drawtest::Segment;

// Symbol 22 is the upper half of the circle (y grows downwards), closed by
// its flat side; 23 is the same, filled.
TEST_F(FillTest, HalfDiscHasItsFlatSideDown) {
    state().symbolSize = 100;
    plotlib::qqsymb(state(), 22, 500, 500);
    ASSERT_EQ(points.size(), 11u);
    for (const drawtest::PathPoint& p : points) EXPECT_LE(p.y, 500.0);
    EXPECT_DOUBLE_EQ(points.front().x, points.back().x);
    EXPECT_DOUBLE_EQ(points.front().y, points.back().y);
    EXPECT_DOUBLE_EQ(points[5].y, 451);  // the top, (-9, -49) and (9, -49)
    const Segment flat = segments().back();
    EXPECT_DOUBLE_EQ(flat.y1, 500);
    EXPECT_DOUBLE_EQ(flat.y2, 500);
    points.clear();
    plotlib::qqsymb(state(), 23, 500, 500);
    EXPECT_GT(points.size(), 11u + 40u);  // outline and the fill's lines
    for (const drawtest::PathPoint& p : points) EXPECT_LE(p.y, 500.5);
    EXPECT_EQ(state().fillPattern, 0);
}

// Stroke counts of the symbols and nothing outside 0..23.
TEST_F(FillTest, SymbolStrokes) {
    struct Case {
        int n;
        int moves;
    } cases[] = {{-1, 0}, {24, 0}, {-7, 0}, {0, 1}, {3, 2}, {8, 4}, {12, 3}, {15, 1}, {22, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        points.clear();
        plotlib::qqsymb(state(), c.n, 300, 300);
        EXPECT_EQ(moves(), c.moves);
    }
}

TEST_F(FillTest, SymbolSizeScaleAndRotation) {
    state().symbolSize = 36;
    plotlib::qqsymb(state(), 0, 100, 200);
    std::set<std::pair<double, double>> corners;
    for (const drawtest::PathPoint& p : points) corners.insert({p.x, p.y});
    EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{82, 182}, {82, 218}, {118, 218}, {118, 182}}));
    points.clear();
    state().symbolAngle = 90;
    plotlib::qqsymb(state(), 3, 100, 200);  // H and V swap places
    ASSERT_EQ(points.size(), 4u);
    EXPECT_NEAR(points[0].x, 100, 1e-4);
    EXPECT_NEAR(points[0].y, 218, 1e-4);  // (-18, 0) turned counter-clockwise
}

// On the raster page the symbol goes to the page whole, unless it is turned.
TEST_F(FillTest, RotatedSymbolTakesTheGeneralPathOnThePage) {
    state().deviceCode = 604;
    plotlib::qqsymb(state(), 5, 300, 300);
    EXPECT_TRUE(points.empty());
    state().symbolAngle = 90;
    plotlib::qqsymb(state(), 5, 300, 300);
    EXPECT_EQ(points.size(), 5u);
}

// Frames on a file device: |t| closed rectangles, 0, 1, 2 units outside (or
// inside) the given one.
TEST_F(FillTest, FrameRings) {
    struct Case {
        int t;
        int rings;
        int step;
    } cases[] = {{3, 3, 1}, {-3, 3, -1}, {1, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        points.clear();
        plotlib::qqframe(state(), 100, 200, 50, 40, c.t, 0);
        ASSERT_EQ(moves(), c.rings);
        for (int i = 0; i < c.rings; ++i) {
            const int u = i * (c.t < 0 ? -1 : 1);
            const drawtest::PathPoint& m = points[static_cast<size_t>(5 * i)];
            EXPECT_DOUBLE_EQ(m.x, 100 - u);
            EXPECT_DOUBLE_EQ(m.y, 200 - u);
            EXPECT_DOUBLE_EQ(points[static_cast<size_t>(5 * i + 2)].x, 149 + u);
            EXPECT_DOUBLE_EQ(points[static_cast<size_t>(5 * i + 2)].y, 239 + u);
            EXPECT_DOUBLE_EQ(points[static_cast<size_t>(5 * i + 4)].x, 100 - u);
        }
    }
}

TEST_F(FillTest, TurnedFrameAndHugeThickness) {
    plotlib::qqframe(state(), 100, 200, 50, 40, 1, 90);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_NEAR(points[1].x, 100, 1e-4);  // (49, 0) turned a quarter counter-clockwise
    EXPECT_NEAR(points[1].y, 151, 1e-4);
    points.clear();
    // Rings beyond the page cannot show: far fewer than 2^31 are made.
    plotlib::qqframe(state(), 100, 200, 50, 40, 2147483647, 0);
    EXPECT_GT(moves(), 100);
    EXPECT_LT(moves(), 10000);
}

TEST_F(FillTest, FrameColourIsSetAndRestored) {
    state().currentColour = 5;
    state().frameColour = 9;
    plotlib::qqframe(state(), 100, 200, 50, 40, 2, 0);
    EXPECT_EQ(state().currentColour, 5);
    EXPECT_GE(colourChanges, 2);
}

}  // namespace

}  // namespace symbols_test
