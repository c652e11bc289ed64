#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/clipping.h"
#include "plotlib/gravex.h"
#include "plotlib/draw/polyline.h"
#include "tests/plotlib/draw/pipe_fixture.h"

namespace polyline_test {

namespace {

using drawtest::near;
using plotlib::kPathDrawTo;
using plotlib::kPathMoveTo;

class Polyline : public drawtest::PipeTest {};

// Long curves go to the device in batches of 100 points, each batch going
// on from the last point of the one before.
TEST_F(Polyline, TwoHundredFiftyPointsArriveAsThreeBatches) {
    auto& s = state();
    plotlib::qqmove(s, 10, 10);
    for (int i = 1; i < 250; ++i) plotlib::qqdraw(s, 10 + i, 10 + (i % 7));
    plotlib::qqflush(s);
    std::vector<int> moves;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].op == kPathMoveTo) moves.push_back(static_cast<int>(i));
    ASSERT_EQ(moves.size(), 3u);
    ASSERT_EQ(points.size(), 252u);
    // Batches hold points 1-100, 100-199 and 199-250 (1-based).
    EXPECT_EQ(moves[0], 0);
    EXPECT_EQ(moves[1], 100);
    EXPECT_EQ(moves[2], 200);
    EXPECT_TRUE(near(points[100], kPathMoveTo, 10 + 99, 10 + 99 % 7));
    EXPECT_TRUE(near(points[200], kPathMoveTo, 10 + 198, 10 + 198 % 7));
    EXPECT_TRUE(near(points.back(), kPathDrawTo, 10 + 249, 10 + 249 % 7));
    EXPECT_EQ(s.pointCount, 0);
}

TEST_F(Polyline, RepeatedPointsAreDroppedByPadd) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> adds;
        std::vector<drawtest::PathPoint> expected;
    } cases[] = {
        {"first repeat", {{5, 5}, {9, 5}}, {{3, 5, 5}, {2, 9, 5}}},
        {"repeat of the last of three", {{9, 5}, {9, 8}, {9, 8}, {12, 8}},
         {{3, 5, 5}, {2, 9, 5}, {2, 9, 8}, {2, 12, 8}}},
        {"returning point stays", {{9, 5}, {5, 5}}, {{3, 5, 5}, {2, 9, 5}, {2, 5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points.clear();
        auto& s = state();
        plotlib::qqmove(s, 5, 5);
        for (auto [x, y] : c.adds) plotlib::qqpadd(s, x, y);
        plotlib::qqflush(s);
        ASSERT_EQ(points.size(), c.expected.size());
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(near(points[i], c.expected[i].op, c.expected[i].x, c.expected[i].y)) << i;
    }
}

TEST_F(Polyline, SinglePointFlushSendsOnlyTheMove) {
    auto& s = state();
    plotlib::qqmove(s, 40, 50);
    plotlib::qqflush(s);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_TRUE(near(points[0], kPathMoveTo, 40, 50));
}

TEST_F(Polyline, OriginIsAddedByMoveAndDrawButNotByPadd) {
    auto& s = state();
    s.originX = 100;
    s.originY = 200;
    plotlib::qqmove(s, 1, 2);
    plotlib::qqdraw(s, 3, 4);
    plotlib::qqpadd(s, 50, 60);
    plotlib::qqflush(s);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(near(points[0], kPathMoveTo, 101, 202));
    EXPECT_TRUE(near(points[1], kPathDrawTo, 103, 204));
    EXPECT_TRUE(near(points[2], kPathDrawTo, 50, 60));
    EXPECT_DOUBLE_EQ(s.currentX, 103);
    EXPECT_DOUBLE_EQ(s.currentY, 204);
}

// The pieces of line that are drawn: the point each draw starts from and
// the points it reaches. A gap leaves only a lone move behind.
std::vector<std::vector<drawtest::PathPoint>> strokes(const std::vector<drawtest::PathPoint>& pts) {
    std::vector<std::vector<drawtest::PathPoint>> out;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (pts[i].op != kPathDrawTo) continue;
        if (i == 0 || pts[i - 1].op == kPathMoveTo) out.push_back({pts[i - 1]});
        out.back().push_back(pts[i]);
    }
    return out;
}

// The dash position runs on over corners: pattern (10, 10), two segments of
// 15 units; the gap takes the corner and the second dash starts 5 units
// into the second segment.
TEST_F(Polyline, DashRunsOnOverTheCorner) {
    auto& s = state();
    const int pattern[2] = {10, 10};
    plotlib::myline(pattern, 2);
    plotlib::qqmove(s, 100, 100);
    plotlib::qqdraw(s, 115, 100);
    plotlib::qqdraw(s, 115, 115);
    plotlib::qqflush(s);
    auto dashes = strokes(points);
    ASSERT_EQ(dashes.size(), 2u);
    ASSERT_EQ(dashes[0].size(), 2u);
    ASSERT_EQ(dashes[1].size(), 2u);
    EXPECT_TRUE(near(dashes[0][0], kPathMoveTo, 100, 100));
    EXPECT_TRUE(near(dashes[0][1], kPathDrawTo, 110, 100));
    EXPECT_TRUE(near(dashes[1][0], kPathMoveTo, 115, 105, 1e-4));
    EXPECT_TRUE(near(dashes[1][1], kPathDrawTo, 115, 115, 1e-4));
}

TEST_F(Polyline, DashPositionSurvivesMovesUntilRestarted) {
    auto& s = state();
    const int pattern[2] = {10, 10};
    plotlib::myline(pattern, 2);
    plotlib::qqmove(s, 100, 100);
    plotlib::qqdraw(s, 106, 100);  // 6 of the first dash used
    plotlib::qqmove(s, 100, 200);
    plotlib::qqdraw(s, 130, 200);
    plotlib::qqflush(s);
    // After the move: 4 units of dash, 10 of gap, then a dash from 114 to 124.
    auto dashes = strokes(points);
    ASSERT_EQ(dashes.size(), 3u);
    EXPECT_TRUE(near(dashes[1][1], kPathDrawTo, 104, 200));
    EXPECT_TRUE(near(dashes[2][0], kPathMoveTo, 114, 200));
    EXPECT_TRUE(near(dashes[2][1], kPathDrawTo, 124, 200));

    points.clear();
    plotlib::qqdshrst(s);
    plotlib::qqmove(s, 100, 300);
    plotlib::qqdraw(s, 115, 300);
    plotlib::qqflush(s);
    dashes = strokes(points);
    ASSERT_EQ(dashes.size(), 1u);
    EXPECT_TRUE(near(dashes[0][1], kPathDrawTo, 110, 300));
}

// With a line offset h, a horizontal line is drawn h above its path and the
// current point stays on the path.
TEST_F(Polyline, LineOffsetShiftsByTheNormal) {
    auto& s = state();
    s.lineOffset = 5.0;
    plotlib::qqmove(s, 100, 100);
    EXPECT_EQ(s.moveDeferred, 1);
    EXPECT_EQ(s.pointCount, 0);
    plotlib::qqdraw(s, 110, 100);
    EXPECT_EQ(s.moveDeferred, 0);
    EXPECT_DOUBLE_EQ(s.currentX, 110);
    EXPECT_DOUBLE_EQ(s.currentY, 100);
    plotlib::qqflush(s);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(near(points[0], kPathMoveTo, 100, 95));
    EXPECT_TRUE(near(points[1], kPathDrawTo, 110, 95));
}

TEST_F(Polyline, AtanKeepsItsQuarterConstantNearVertical) {
    struct Case {
        double dy, dx, expected;
    } cases[] = {
        {1, 1, std::atan2(1, 1)}, {5, 0, 1.570796}, {-5, 1e-7, -1.570796},
        {0, 0, 1.570796},         {-3, -2, std::atan2(-3, -2)},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(plotlib::qqatan2(c.dy, c.dx), c.expected);
}

TEST_F(Polyline, UserTransformUsesTheOldX) {
    auto& s = state();
    s.userMatrix[0] = 0; s.userMatrix[1] = 1; s.userMatrix[2] = 10;
    s.userMatrix[3] = 1; s.userMatrix[4] = 0; s.userMatrix[5] = 20;
    double x = 3, y = 7;
    plotlib::qqusrtrf(s, x, y);
    EXPECT_DOUBLE_EQ(x, 17);
    EXPECT_DOUBLE_EQ(y, 23);
}

TEST_F(Polyline, PolygonOutlineReturnsToItsStart) {
    auto& s = state();
    const double xs[3] = {10, 50, 30}, ys[3] = {10, 10, 40};
    plotlib::qqpolout(s, xs, ys, 3);
    plotlib::qqflush(s);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_TRUE(near(points[0], kPathMoveTo, 10, 10));
    EXPECT_TRUE(near(points[3], kPathDrawTo, 10, 10));
}

// A dashed line across the whole int range works only near the window and
// puts its dashes where stepping through every dash would put them.
TEST_F(Polyline, HugeDashedLineKeepsItsPhaseInsideTheWindow) {
    auto& s = state();
    const int pattern[2] = {10, 10};
    plotlib::myline(pattern, 2);
    plotlib::qqmove(s, INT_MIN, 100);
    plotlib::qqdraw(s, INT_MAX, 100);
    plotlib::qqflush(s);
    // From x0 = -2^31 the dashes cover (x - x0) mod 20 < 10, that is
    // x in [20k - 8, 20k + 2).
    auto dashes = strokes(points);
    ASSERT_EQ(dashes.size(), 149u);  // [0,2) and one every 20 units up to 2952..2962
    EXPECT_TRUE(near(dashes[0][0], kPathMoveTo, 0, 100, 1e-6));
    EXPECT_TRUE(near(dashes[0][1], kPathDrawTo, 2, 100, 1e-6));
    for (size_t k = 1; k < dashes.size(); ++k) {
        ASSERT_EQ(dashes[k].size(), 2u);
        EXPECT_TRUE(near(dashes[k][0], kPathMoveTo, 20.0 * k - 8, 100, 1e-6)) << k;
        EXPECT_TRUE(near(dashes[k][1], kPathDrawTo, 20.0 * k + 2, 100, 1e-6)) << k;
    }
}

// Beyond the precision of the doubles no dash can be placed: the line ends
// without hanging and draws nothing there.
TEST_F(Polyline, DashedLineBeyondDoublePrecisionEnds) {
    auto& s = state();
    const int pattern[2] = {1, 1};
    plotlib::myline(pattern, 2);
    plotlib::qqmove(s, -1e300, 100);
    plotlib::qqdraw(s, 1e300, 100);
    plotlib::qqdraw(s, 1e300, 1e300);
    plotlib::qqflush(s);
    for (auto& p : points) {
        EXPECT_TRUE(std::isfinite(p.x));
        EXPECT_TRUE(std::isfinite(p.y));
    }
    EXPECT_DOUBLE_EQ(s.currentX, 1e300);
}

TEST_F(Polyline, NonFinitePointsAreNotDrawn) {
    auto& s = state();
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct Case {
        const char* name;
        bool dashed;
    } cases[] = {{"solid", false}, {"dashed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points.clear();
        const int pattern[2] = {10, 10};
        const int one = 1;
        if (c.dashed) plotlib::myline(pattern, 2);
        else plotlib::myline(&one, 1);
        plotlib::qqmove(s, 10, 10);
        plotlib::qqdraw(s, nan, 20);
        plotlib::qqdraw(s, 30, 30);
        plotlib::qqdraw(s, inf, -inf);
        plotlib::qqdraw(s, 40, 40);
        plotlib::qqflush(s);
        for (auto& p : points) {
            EXPECT_TRUE(std::isfinite(p.x));
            EXPECT_TRUE(std::isfinite(p.y));
        }
    }
}

TEST_F(Polyline, LineIsRefusedOutsideItsLevels) {
    auto& s = state();
    s.level = 0;
    plotlib::line(1, 2, 3, 4);
    EXPECT_EQ(s.pointCount, 0);
    EXPECT_TRUE(points.empty());
    s.level = 1;
    plotlib::line(1, 2, 3, 4);
    plotlib::qqflush(s);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(near(points[1], kPathDrawTo, 3, 4));
}

}  // namespace

}  // namespace polyline_test
