/*
 * Tests the clipping and wide-line stages of the line pipeline by feeding points through qqmove
 * and qqdraw, forcing them out with qqflush, and comparing the recorded device path with expected
 * points. The Clipping fixture sets a window of 100..200 on both axes; its tests cover region
 * codes, line interpolation, cutting segments against that rectangle and, with circleClip set,
 * against a circle. WideLines covers how a lineWidth above one adds rings of outline after the
 * centre line, with caps, joins, closed polygons and batching. Each case clears points first,
 * because the recorder keeps everything drawn since the last clear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "plotlib/draw/clipping.h"
#include "plotlib/draw/polyline.h"
#include "tests/plotlib/draw/pipe_fixture.h"

namespace clipping_test {

namespace {

using drawtest::near;
using drawtest::PathPoint;
using plotlib::kPathDrawTo;
using plotlib::kPathMoveTo;

class Clipping : public drawtest::PipeTest {
protected:
    // Every Clipping case is measured against this 100..200 square unless it switches to the
    // circular window.
    Clipping() {
        auto& s = state();
        s.clipXMin = 100;
        s.clipYMin = 100;
        s.clipXMax = 200;
        s.clipYMax = 200;
    }
    // The first pair becomes a move and the rest become draws; the closing qqflush makes sure
    // buffered points reach the recorder before the test looks at them.
    void polyline(std::initializer_list<std::pair<double, double>> pts) {
        auto& s = state();
        bool first = true;
        for (auto [x, y] : pts) {
            if (first) plotlib::qqmove(s, x, y);
            else plotlib::qqdraw(s, x, y);
            first = false;
        }
        plotlib::qqflush(s);
    }
};

// Codes per axis are 1 below the minimum, 2 inside and 3 above the maximum, and the return value
// counts the outside axes, so (201, 99) gives 3, 1 and 2. A point 0.0005 beyond an edge still
// counts as inside, but one 0.002 beyond does not.
TEST_F(Clipping, RegionCodesWithTolerance) {
    struct Case {
        double x, y;
        int xcode, ycode, outside;
    } cases[] = {
        {150, 150, 2, 2, 0},     {99.9995, 150, 2, 2, 0}, {99.998, 150, 1, 2, 1},
        {200.0005, 200, 2, 2, 0}, {201, 99, 3, 1, 2},      {150, 250, 2, 3, 1},
    };
    for (const Case& c : cases) {
        int xc = 0, yc = 0;
        EXPECT_EQ(plotlib::qqregcod(c.x, c.y, 100, 100, 200, 200, xc, yc), c.outside);
        EXPECT_EQ(xc, c.xcode);
        EXPECT_EQ(yc, c.ycode);
    }
    // A NaN coordinate fails every comparison, and qqoutsid reports it as outside rather than
    // drawing it as if it were inside.
    EXPECT_EQ(plotlib::qqoutsid(state(), std::nan(""), 150), 1);
}

// On the line from (0,0) to (10,20), y = 10 gives x = 5. A horizontal line (both y = 7) has no
// single x for a given y, so the first point's x, 3, comes back instead of a division by zero; a
// vertical line works the same way for qqyatx.
TEST_F(Clipping, LineInterpolationKeepsTheFirstPointWhenDegenerate) {
    EXPECT_DOUBLE_EQ(plotlib::qqxaty(0, 0, 10, 20, 10), 5);
    EXPECT_DOUBLE_EQ(plotlib::qqxaty(3, 7, 9, 7, 100), 3);
    EXPECT_DOUBLE_EQ(plotlib::qqyatx(0, 0, 10, 20, 5), 10);
    EXPECT_DOUBLE_EQ(plotlib::qqyatx(4, 1, 4, 9, 100), 1);
}

// In expected points, op 3 starts a piece and op 2 continues it. In the corner cut, the line x + y
// = 240 enters at x = 100, y = 140 and leaves at y = 100, x = 140. When the path leaves and comes
// back, (150,250) to (180,150) re-enters at y = 200, that is at x = 150 + 30 * 50 / 100 = 165,
// which starts a new piece.
TEST_F(Clipping, SegmentsAgainstTheRectangle) {
    struct Case {
        const char* name;
        int projection;
        std::initializer_list<std::pair<double, double>> pts;
        std::vector<PathPoint> expected;
    } cases[] = {
        {"starts outside: move to the entry", 0, {{50, 150}, {150, 150}, {150, 180}},
         {{3, 100, 150}, {2, 150, 150}, {2, 150, 180}}},
        {"both left", 0, {{10, 120}, {90, 180}}, {}},
        {"both above", 0, {{120, 10}, {180, 90}}, {}},
        {"crosses the window", 0, {{50, 150}, {250, 150}}, {{3, 100, 150}, {2, 200, 150}}},
        {"conic map: left to right", 25, {{50, 150}, {250, 150}}, {}},
        {"leaves and comes back", 0, {{150, 150}, {150, 250}, {180, 150}},
         {{3, 150, 150}, {2, 150, 200}, {3, 165, 200}, {2, 180, 150}}},
        {"corner cut", 0, {{90, 150}, {150, 90}}, {{3, 100, 140}, {2, 140, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points.clear();
        // With projection code 25, a segment whose two ends lie outside on opposite sides draws
        // nothing; with code 0 the same segment is cut and drawn.
        state().axis.projectionCode = c.projection;
        polyline(c.pts);
        ASSERT_EQ(points.size(), c.expected.size());
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(near(points[i], c.expected[i].op, c.expected[i].x, c.expected[i].y, 1e-9))
                << i << ": " << points[i].op << " " << points[i].x << " " << points[i].y;
    }
}

// The circular window is centred on (500,500) with radius 100. A segment that runs through it
// comes out as the chord between x = 400 and x = 600, in the order the expected list gives. A
// segment that stops at x = 380 draws nothing, even though its line would cross the circle further
// on.
TEST_F(Clipping, SegmentsAgainstTheCircle) {
    auto& s = state();
    s.circleClip = 1;
    s.clipCentreX = 500;
    s.clipCentreY = 500;
    s.clipRadius = 100;
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        std::vector<PathPoint> expected;  // with tolerance 0.1
    } cases[] = {
        {"inside", 450, 500, 550, 500, {{3, 450, 500}, {2, 550, 500}}},
        {"through", 350, 500, 650, 500, {{3, 600, 500}, {2, 400, 500}}},
        {"line crosses past the segment", 350, 500, 380, 500, {}},
        {"misses", 350, 350, 650, 350, {}},
        {"leaves", 500, 500, 700, 500, {{3, 500, 500}, {2, 600, 500}}},
        {"enters", 700, 500, 500, 500, {{3, 600, 500}, {2, 500, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points.clear();
        plotlib::qqmove(s, c.x1, c.y1);
        plotlib::qqdraw(s, c.x2, c.y2);
        plotlib::qqflush(s);
        ASSERT_EQ(points.size(), c.expected.size());
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(near(points[i], c.expected[i].op, c.expected[i].x, c.expected[i].y, 0.1))
                << i << ": " << points[i].x << " " << points[i].y;
    }
    // On a circular map nothing joins two outside points unless asked for.
    points.clear();
    // With projection code 31 and outlineFrame set, a chord between two outside points is dropped;
    // setting circleCrossing brings back its two points.
    s.axis.projectionCode = 31;
    s.axis.outlineFrame = 1;
    plotlib::qqmove(s, 350, 500);
    plotlib::qqdraw(s, 650, 500);
    plotlib::qqflush(s);
    EXPECT_TRUE(points.empty());
    s.circleCrossing = 1;
    plotlib::qqmove(s, 350, 500);
    plotlib::qqdraw(s, 650, 500);
    plotlib::qqflush(s);
    EXPECT_EQ(points.size(), 2u);
}

// The centre line comes first in the output, so the helpers skip that many points and then count
// moves or look for a corner within 1e-6.
class WideLines : public drawtest::PipeTest {
protected:
    // Points after the centre line (which has `centre` points).
    std::vector<PathPoint> rings(size_t centre) {
        return std::vector<PathPoint>(points.begin() + static_cast<long>(centre), points.end());
    }
    static int moves(const std::vector<PathPoint>& pts) {
        int n = 0;
        for (auto& p : pts) n += p.op == kPathMoveTo;
        return n;
    }
    static bool has(const std::vector<PathPoint>& pts, double x, double y) {
        for (auto& p : pts)
            if (std::fabs(p.x - x) < 1e-6 && std::fabs(p.y - y) < 1e-6) return true;
        return false;
    }
};

// Width 8: rings at 1.5, 3 and 4 (each starting with a move to its first
// corner, the projecting cap reaching back by the same distance).
TEST_F(WideLines, RingsOfAWidthAndTheirDistances) {
    // Each ring lies at distance d around the 300..400 segment: move, three draws and a draw back
    // to the start, extended by d beyond both ends. Width 2 gives one ring at 1, and width 8 gives
    // rings at 1.5, 3 and 4. Width 1 and negative widths add no rings.
    struct Case {
        int width;
        std::vector<double> distances;
    } cases[] = {{1, {}}, {2, {1}}, {3, {1.5}}, {8, {1.5, 3, 4}}, {-8, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        points.clear();
        auto& s = state();
        s.lineWidth = c.width;
        plotlib::qqmove(s, 300, 300);
        plotlib::qqdraw(s, 400, 300);
        plotlib::qqflush(s);
        auto r = rings(2);
        ASSERT_EQ(r.size(), 5 * c.distances.size());
        for (size_t j = 0; j < c.distances.size(); ++j) {
            const double d = c.distances[j];
            EXPECT_TRUE(near(r[5 * j], kPathMoveTo, 300 - d, 300 - d));
            EXPECT_TRUE(near(r[5 * j + 1], kPathDrawTo, 400 + d, 300 - d));
            EXPECT_TRUE(near(r[5 * j + 2], kPathDrawTo, 400 + d, 300 + d));
            EXPECT_TRUE(near(r[5 * j + 3], kPathDrawTo, 300 - d, 300 + d));
            EXPECT_TRUE(near(r[5 * j + 4], kPathDrawTo, 300 - d, 300 - d));
        }
    }
}

// Cap style 0 stops flush with the ends: the ring at 1 starts at x = 300, not 299.
TEST_F(WideLines, ButtAndRoundCaps) {
    auto& s = state();
    s.lineWidth = 2;
    s.capStyle = 0;
    plotlib::qqmove(s, 300, 300);
    plotlib::qqdraw(s, 400, 300);
    plotlib::qqflush(s);
    auto r = rings(2);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_TRUE(near(r[0], kPathMoveTo, 300, 299));
    EXPECT_TRUE(near(r[1], kPathDrawTo, 400, 299));

    // Round caps need r * pi / 2.5 >= 3: not at d = 2 (width 4, one ring),
    // at d = 2.5 (width 5: rings at 1.5 without and 2.5 with 3-point caps).
    struct Case {
        int width;
        size_t ringPoints;
    } cases[] = {{4, 5}, {5, 5 + 5 + 2 * 3}};
    s.capStyle = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        points.clear();
        s.lineWidth = c.width;
        plotlib::qqmove(s, 300, 300);
        plotlib::qqdraw(s, 400, 300);
        plotlib::qqflush(s);
        EXPECT_EQ(rings(2).size(), c.ringPoints);
        // Every point, caps included, stays within 2.5 of the segment, which is half of width 5.
        for (auto& p : rings(2)) {
            const double along = std::max({0.0, 300 - p.x, p.x - 400});
            EXPECT_LE(std::hypot(along, p.y - 300), 2.5 + 1e-9);
        }
    }
}

// Join 0 with miter limit 2: a right angle is mitred (1/sin 45 = 1.41), a
// 30 degree corner bevelled (1/sin 15 = 3.86).
TEST_F(WideLines, MiterOrBevelByTheLimit) {
    // The outer corner (401, 299) appears only when the join is mitred, and (400, 299) appears
    // only when it is bevelled. For 30 degrees, 3.86 exceeds the limit of 2, so the bevel goes
    // straight to the next side's offset point, (400 + 0.5, 300 + 0.866).
    const double d = 1.0;  // width 2: one ring at 1
    const double c30 = 100 * std::cos(30 * M_PI / 180), s30 = 100 * std::sin(30 * M_PI / 180);
    struct Case {
        const char* name;
        int join;
        double x3, y3;
        bool mitred;
        double bevelX, bevelY;  // start of the next side after a bevel
    } cases[] = {
        {"right angle, miter", 0, 400, 400, true, 400 + d, 300},
        {"right angle, bevel join", 2, 400, 400, false, 400 + d, 300},
        {"30 degrees, miter join", 0, 400 - c30, 300 + s30, false, 400 + 0.5 * d,
         300 + std::sqrt(0.75) * d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points.clear();
        auto& s = state();
        s.lineWidth = 2;
        s.joinStyle = c.join;
        s.miterLimit = 2.0;
        plotlib::qqmove(s, 300, 300);
        plotlib::qqdraw(s, 400, 300);
        plotlib::qqdraw(s, c.x3, c.y3);
        plotlib::qqflush(s);
        auto r = rings(3);
        EXPECT_EQ(has(r, 400 + d, 300 - d), c.mitred);
        EXPECT_NE(has(r, 400, 300 - d), c.mitred);
        if (!c.mitred) {
            EXPECT_TRUE(has(r, c.bevelX, c.bevelY));
        }
        // A single move shows that the ring goes round the joint as one path.
        EXPECT_EQ(moves(r), 1);
    }
}

// A closed polygon: two closed loops per ring and no caps.
TEST_F(WideLines, ClosedPolygonGivesTwoLoopsPerRing) {
    // The last point stops 0.2 short of the start, yet the output still has closed loops and no
    // caps; with a widest ring at 4, x must stay within 296..404.
    auto& s = state();
    s.lineWidth = 8;
    s.joinStyle = 0;
    plotlib::qqmove(s, 300, 300);
    plotlib::qqdraw(s, 400, 300);
    plotlib::qqdraw(s, 400, 400);
    plotlib::qqdraw(s, 300, 400);
    plotlib::qqdraw(s, 300, 300.2);
    plotlib::qqflush(s);
    auto r = rings(5);
    EXPECT_EQ(moves(r), 6);  // three rings, two loops each
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i].op != kPathMoveTo) continue;
        size_t end = i + 1;
        while (end < r.size() && r[end].op != kPathMoveTo) ++end;
        EXPECT_NEAR(r[end - 1].x, r[i].x, 1e-6);
        EXPECT_NEAR(r[end - 1].y, r[i].y, 1e-6);
        // No point strays beyond the widest ring: no caps.
        for (size_t k = i; k < end; ++k) {
            EXPECT_GE(r[k].x, 296 - 1e-6);
            EXPECT_LE(r[k].x, 404 + 1e-6);
        }
    }
}

// Thick lines of more than 100 points: each batch gets its own caps.
TEST_F(WideLines, EachBatchIsStrokedWithItsOwnRing) {
    // There are 150 points in all, more than the 100 given in the comment above, so the line goes
    // out as two batches, each with its own centre line and ring: four moves.
    auto& s = state();
    s.lineWidth = 2;
    plotlib::qqmove(s, 300, 300);
    for (int i = 1; i < 150; ++i) plotlib::qqdraw(s, 300 + i, 300 + (i % 2));
    plotlib::qqflush(s);
    EXPECT_EQ(moves(points), 4);  // two centre lines, two rings
}

}  // namespace

}  // namespace clipping_test
