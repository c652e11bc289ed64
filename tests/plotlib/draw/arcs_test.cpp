// Arcs and sectors.
#include "plotlib/draw/arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plotlib/gravex.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/draw/fill_fixture.h"

namespace arcs_test {

namespace {

using drawtest::FillTest;

// Segments of a full circle: sweep * radius / arcStep, at least 5, at most
// 1000 (the outline has one more point at the end angle).
TEST_F(FillTest, ArcSegmentCounts) {
    struct Case {
        int radius;
        size_t draws;
    } cases[] = {{100, 62}, {30, 18}, {3, 5}, {100000, 1000}};
    // The whole circle inside the window.
    state().clipXMin = state().clipYMin = -200000;
    state().clipXMax = state().clipYMax = 200000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        points.clear();
        plotlib::qqarcpts(state(), 1000, 1000, c.radius, c.radius, 0, 360, 0, 0, 0);
        // The points from the start in equal steps; the last step may land on
        // the end angle itself, which then repeats.
        EXPECT_GE(segments().size(), c.draws);
        EXPECT_LE(segments().size(), c.draws + 1);
        for (const drawtest::Segment& s : segments())
            EXPECT_NEAR(std::hypot(s.x2 - 1000, s.y2 - 1000), c.radius, 1e-6 * c.radius);
    }
    points.clear();
    plotlib::qqarcpts(state(), 1000, 1000, 1, 1, 0, 360, 0, 0, 0);  // 0 segments
    EXPECT_TRUE(points.empty());
}

TEST_F(FillTest, ArcWrapsAndSectorCloses) {
    plotlib::qqarcpts(state(), 1500, 1000, 1000, 1000, 350, 10, 0, 0, 0);
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points.front().x, 1500 + 1000 * std::cos(350 * 3.14159265 / 180), 0.1);
    EXPECT_NEAR(points.front().y, 1000 - 1000 * std::sin(350 * 3.14159265 / 180), 0.1);
    EXPECT_NEAR(points.back().x, 1500 + 1000 * std::cos(10 * 3.14159265 / 180), 0.1);
    EXPECT_NEAR(points.back().y, 1000 - 1000 * std::sin(10 * 3.14159265 / 180), 0.1);
    EXPECT_LE(segments().size(), 40u);  // 20 degrees, not 340

    points.clear();
    plotlib::qqarcpts(state(), 500, 500, 100, 50, 0, 90, 0, 0, 1);
    ASSERT_GE(points.size(), 3u);
    const drawtest::PathPoint& centre = points[points.size() - 2];
    EXPECT_DOUBLE_EQ(centre.x, 500);
    EXPECT_DOUBLE_EQ(centre.y, 500);
    EXPECT_DOUBLE_EQ(points.back().x, 600);
    EXPECT_DOUBLE_EQ(points.back().y, 500);
    // The ellipse: the point at 90 degrees is b above the centre.
    EXPECT_NEAR(points[points.size() - 3].x, 500, 1e-4);  // degToRad is a rounded constant
    EXPECT_NEAR(points[points.size() - 3].y, 450, 1e-4);

    points.clear();
    plotlib::qqarcpts(state(), 500, 500, 100, 100, 0, 360, 0, 0, 1);  // full turn: no centre
    for (const drawtest::PathPoint& p : points) EXPECT_GT(std::hypot(p.x - 500, p.y - 500), 99.0);
}

TEST_F(FillTest, ArcKeepsStyleAndColourAndRejectsBadAxes) {
    const int dashes[2] = {10, 10};
    plotlib::myline(dashes, 2);
    plotlib::qqarcpts(state(), 500, 500, 100, 100, 0, 180, 0, 0, 0);
    EXPECT_EQ(state().dashCount, 2);
    // Drawn solid: every segment is one step of the polygon (about 10 units).
    for (const drawtest::Segment& s : segments()) {
        // The end point may repeat; no other step is shorter.
        EXPECT_TRUE(s.length() == 0.0 || s.length() > 9.0) << s.length();
    }
    struct Case {
        int a, b;
        const char* value;
    } cases[] = {{0, 5, "(0)"}, {5, -2, "(-2)"}};
    for (const Case& c : cases) {
        points.clear();
        coretest::StdoutCapture out;
        plotlib::qqarcpts(state(), 500, 500, c.a, c.b, 0, 90, 0, 0, 0);
        EXPECT_NE(out.text().find("Warning 2"), std::string::npos);
        EXPECT_NE(out.text().find(c.value), std::string::npos);
        EXPECT_TRUE(points.empty());
    }
    plotlib::qqarcpts(state(), 500, 500, 10, 10, NAN, 90, 0, 0, 0);
    EXPECT_TRUE(points.empty());
}

}  // namespace

}  // namespace arcs_test
