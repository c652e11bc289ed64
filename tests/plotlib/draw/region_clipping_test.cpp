// Clipping of segments against the shielded regions of every kind.
#include "plotlib/draw/region_clipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plotlib/draw/clipping.h"
#include "plotlib/draw/shields.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/draw/pipe_fixture.h"

namespace region_clipping_test {

namespace {

using drawtest::near;
using drawtest::PathPoint;
using plotlib::kPathDrawTo;
using plotlib::kPathMoveTo;

// Fixture over the shared pipe capture: each helper below either registers one shielded region in
// state() or runs a clip and hands back the path points the pipe recorded.
class RegionClipping : public drawtest::PipeTest {
protected:
    // Kinds other than the polygon are stored from one flat list of numbers, so the same buffer
    // goes in as both the x and the y argument, with the list length as count.
    void store(int kind, std::vector<double> values) {
        plotlib::qqshdreg(state(), kind, values.data(), values.data(),
                          static_cast<int>(values.size()));
    }
    // Splits the corner pairs into parallel x and y arrays and registers them as a polygon region
    // with one entry per corner.
    void polygon(const std::vector<std::pair<double, double>>& corners) {
        std::vector<double> xs, ys;
        for (auto [x, y] : corners) {
            xs.push_back(x);
            ys.push_back(y);
        }
        plotlib::qqshdreg(state(), plotlib::kRegionPolygon, xs.data(), ys.data(),
                          static_cast<int>(xs.size()));
    }
    // Clears the capture first so only this segment's output is seen, then swaps the points out,
    // which leaves the fixture's list empty for the next call.
    std::vector<PathPoint> clip(double x1, double y1, double x2, double y2) {
        points.clear();
        plotlib::qqshdclp(state(), x1, y1, x2, y2);
        std::vector<PathPoint> out;
        out.swap(points);
        return out;
    }
    // Checks op and both coordinates point by point; on a mismatch the message prints the received
    // point. The size ASSERT ends only this helper, not the test.
    static void expect_path(const std::vector<PathPoint>& got, const std::vector<PathPoint>& want,
                            double tol = 1e-6) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(near(got[i], want[i].op, want[i].x, want[i].y, tol))
                << i << ": " << got[i].op << " " << got[i].x << " " << got[i].y;
    }
};

// In the expected paths 3 marks a move (the piece up to that point is hidden) and 2 a draw; the
// segment's start is never emitted. Example: 50 to 250 at y 150 through the square 100..200 gives
// draw to 100, move to 200, draw to 250.
TEST_F(RegionClipping, SegmentsAgainstRegionsOfEveryKind) {
    struct Case {
        const char* name;
        int kind;
        std::vector<double> values;  // as stored (kinds 1..5)
        double x1, y1, x2, y2;
        std::vector<PathPoint> want;
    } cases[] = {
        {"through a rectangle", 1, {100, 100, 200, 200}, 50, 150, 250, 150,
         {{2, 100, 150}, {3, 200, 150}, {2, 250, 150}}},
        {"backwards through it", 1, {100, 100, 200, 200}, 250, 150, 50, 150,
         {{2, 200, 150}, {3, 100, 150}, {2, 50, 150}}},
        {"steep, in from above", 1, {100, 100, 200, 200}, 150, 20, 160, 150,
         {{2, 150 + 80.0 / 13.0, 100}, {3, 160, 150}}},
        {"ends inside within the tolerance", 1, {100, 100, 200, 200}, 99.9995, 150, 200.0005,
         150, {{3, 200.0005, 150}}},
        {"past a rectangle", 1, {100, 100, 200, 200}, 50, 50, 250, 50, {{2, 250, 50}}},
        {"turned rectangle", 2, {100, 100, 200, 150, 1571}, 50, 50, 250, 50,
         {{2, 100, 50}, {3, 150, 50}, {2, 250, 50}}},
        {"circle", 3, {500, 500, 50}, 400, 500, 600, 500,
         {{2, 450, 500}, {3, 550, 500}, {2, 600, 500}}},
        {"segment in a circle", 3, {500, 500, 50}, 480, 500, 510, 510, {{3, 510, 510}}},
        {"zero radius", 3, {500, 500, 0}, 400, 500, 700, 500, {{2, 700, 500}}},
        {"turned ellipse, across", 4, {500, 500, 100, 50, 1571}, 400, 500, 600, 500,
         {{2, 450, 500}, {3, 550, 500}, {2, 600, 500}}},
        {"turned ellipse, along", 4, {500, 500, 100, 50, 1571}, 500, 300, 500, 700,
         {{2, 500, 400}, {3, 500, 600}, {2, 500, 700}}},
        {"inside a sector: the midpoint hides it", 5, {500, 500, 100, 0, 1571}, 520, 480, 560,
         460, {{3, 560, 460}}},
        {"through a sector", 5, {500, 500, 100, 0, 1571}, 400, 450, 700, 450,
         {{2, 500, 450}, {3, 500 + std::sqrt(100.0 * 100 - 50 * 50), 450}, {2, 700, 450}}},
        {"beside a sector", 5, {500, 500, 100, 0, 1571}, 400, 550, 700, 550,
         {{2, 500, 550}, {2, 700, 550}}},
    };
    // qqshddef clears the regions before each case, so each case sees exactly its one region,
    // which the count check confirms. Tolerance 0.1 rather than the default.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plotlib::qqshddef(state());
        store(c.kind, c.values);
        ASSERT_EQ(state().shields.shieldRegionCount, 1);
        expect_path(clip(c.x1, c.y1, c.x2, c.y2), c.want, 0.1);
    }
}

// A very short segment comes back as a single point: a move when it ends inside the square, a draw
// when it stays outside.
TEST_F(RegionClipping, ShortSegmentsAreOneCall) {
    store(plotlib::kRegionRectangle, {100, 100, 200, 200});
    expect_path(clip(150, 150, 150.0005, 150.0009), {{3, 150.0005, 150.0009}});
    expect_path(clip(50, 50, 50.0005, 50), {{2, 50.0005, 50}});
}

// Two overlapping rectangles: all four crossings split the segment, and the
// piece between the inner ones lies in either.
TEST_F(RegionClipping, OverlappingRectangles) {
    // Crossings at 100, 150, 200 and 250 come out in order; 100..150 lies in the first rectangle,
    // 150..200 in both, 200..250 in the second, so all three are moves.
    store(plotlib::kRegionRectangle, {100, 100, 200, 200});
    store(plotlib::kRegionRectangle, {150, 120, 250, 180});
    expect_path(clip(50, 150, 300, 150),
                {{2, 100, 150}, {3, 150, 150}, {3, 200, 150}, {3, 250, 150}, {2, 300, 150}});
}

TEST_F(RegionClipping, InactiveRegionsNeitherSplitNorHide) {
    store(plotlib::kRegionRectangle, {100, 100, 200, 200});
    // Changing the stored first value switches the region off; the segment is then drawn whole as
    // one draw, and the inside test reports a draw at its centre.
    state().shields.shieldValues[0] += 1;  // state digit 1
    expect_path(clip(50, 150, 250, 150), {{2, 250, 150}});
    expect_path(clip(120, 150, 180, 150), {{2, 180, 150}});
    EXPECT_EQ(plotlib::qqshdin(state(), 150, 150), kPathDrawTo);
}

// The edge lines of a polygon are taken whole: a segment passing it gets
// split points but is drawn in full.
TEST_F(RegionClipping, PolygonEdgeLinesOnlySplit) {
    // Triangle with apex (150, 200). At y 300 the extended slanted edges cross at x 200 and 100,
    // giving split points although all three pieces are drawn; at y 150 the real crossings 125 and
    // 175 enclose a hidden piece.
    polygon({{100, 100}, {200, 100}, {150, 200}});
    expect_path(clip(0, 300, 400, 300), {{2, 100, 300}, {2, 200, 300}, {2, 400, 300}});
    expect_path(clip(0, 150, 400, 150),
                {{2, 125, 150}, {3, 175, 150}, {2, 400, 150}});
}

// A diamond polygon and a sector are both registered; a point counts as hidden (3) if either holds
// it.
TEST_F(RegionClipping, InsideTest) {
    polygon({{100, 50}, {150, 100}, {100, 150}, {50, 100}});
    store(plotlib::kRegionSector, {500, 500, 100, 0, 1571});
    struct Case {
        double x, y;
        int op;
    } cases[] = {
        {60, 100, 3},     // level with two corners: tested at y + 0.1, not counted twice
        {60, 99.995, 3},  // within 0.01 of the corners' row
        {40, 100, 2},     {100, 60, 3},  {149, 101, 2},
        {500, 500, 3},    // the sector's centre
        {550, 450, 3},    {450, 450, 2}, {550, 550, 2}, {580, 420, 2},  // beyond the radius
    };
    for (const Case& c : cases)
        EXPECT_EQ(plotlib::qqshdin(state(), c.x, c.y), c.op) << c.x << " " << c.y;
}

// found is 1 with the crossing written to x, y, or 0 when none is reported. Worked case: y = x
// against y = 1 + 1.002x meets at x = y = -500, while the slope pair 1 and 1.0005 is reported as
// none.
TEST_F(RegionClipping, LineIntersections) {
    struct Case {
        double ax, ay, bx, by, cx, cy, dx, dy;
        int found;
        double x, y;
    } cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, 1, 5, 5},
        {0, 0, 10, 10, 0, 1, 10, 11.005, 0, 0, 0},   // slopes 1 and 1.0005
        {0, 0, 10, 10, 0, 1, 10, 11.02, 1, -500, -500},
        {3, 0, 3, 10, 7, -1, 7, 20, 0, 0, 0},        // both vertical
        {3, 0, 3, 10, 0, 1, 10, 6, 1, 3, 2.5},       // the first vertical
        {0, 1, 10, 6, 3, 0, 3, 10, 1, 3, 2.5},       // the second vertical
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        EXPECT_EQ(plotlib::qqlinint(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.dx, c.dy, x, y),
                  c.found);
        if (c.found == 1) {
            EXPECT_NEAR(x, c.x, 1e-6);
            EXPECT_NEAR(y, c.y, 1e-6);
        }
    }
}

// a and b are the half axes; the segment P to Q is cut against the ellipse and the count of points
// returned. Nearly vertical case: x = 6 on the circle of radius 10 gives y = plus or minus 8.
TEST_F(RegionClipping, EllipseIntersections) {
    struct Case {
        double a, b, px, py, qx, qy;
        int count;
        double x0, y0, x1, y1;
    } cases[] = {
        {10, 10, -20, 0, 20, 0, 2, 10, 0, -10, 0},
        {10, 10, 6, -20, 6.05, 20, 2, 6, 8, 6, -8},  // nearly vertical: taken as x = 6
        {10, 5, -20, 5, 20, 5, 1, 0, 5, 0, 0},       // tangent
        {10, 5, -20, 6, 20, 6, 0, 0, 0, 0, 0},
        {10, 10, 12, -20, 12, 20, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double xs[2] = {}, ys[2] = {};
        ASSERT_EQ(plotlib::qqellint(c.a, c.b, c.px, c.py, c.qx, c.qy, xs, ys), c.count);
        if (c.count >= 1) {
            EXPECT_NEAR(xs[0], c.x0, 1e-9);
            EXPECT_NEAR(ys[0], c.y0, 1e-9);
        }
        if (c.count == 2) {
            EXPECT_NEAR(xs[1], c.x1, 1e-9);
            EXPECT_NEAR(ys[1], c.y1, 1e-9);
        }
    }
}

// A polygon of many edges fills the crossing list: warning 26, and the
// segment is still drawn to its end with the crossings found.
TEST_F(RegionClipping, TooManyCrossings) {
    // The zigzag between y 100 and y 300 has every edge cross y 200; registering it twice doubles
    // the crossings so the list overflows.
    std::vector<std::pair<double, double>> saw;
    for (int i = 0; i < 200; ++i) saw.push_back({10.0 + 5 * i, i % 2 == 0 ? 100.0 : 300.0});
    polygon(saw);
    polygon(saw);
    // Beyond the full list: adds no split point, but still hides the last
    // piece, whose midpoint (about 1750) it holds.
    store(plotlib::kRegionRectangle, {1700, 150, 1800, 250});
    // The warning is printed to standard output, so it is captured while the clip runs.
    coretest::StdoutCapture out;
    const std::vector<PathPoint> p = clip(0, 200, 2500, 200);
    const std::string text = out.text();
    EXPECT_NE(text.find("Warning 26: Too many intersections"), std::string::npos) << text;
    ASSERT_FALSE(p.empty());
    // The final piece ends hidden (a move), the output never exceeds one point past the capacity,
    // and x never goes backwards.
    EXPECT_TRUE(near(p.back(), kPathMoveTo, 2500, 200));
    EXPECT_LE(p.size(), static_cast<size_t>(plotlib::kCrossingCapacity) + 1);
    for (size_t i = 1; i < p.size(); ++i) EXPECT_GE(p[i].x, p[i - 1].x);
}

// A clip window of 0..1000 is set together with the region; the start at x -100 is pulled in to
// the window edge, giving the first move at (0, 150), then the square splits the rest.
TEST_F(RegionClipping, PipelineAndClipperTakeTheRegions) {
    store(plotlib::kRegionRectangle, {100, 100, 200, 200});
    auto& s = state();
    s.clipXMin = 0;
    s.clipYMin = 0;
    s.clipXMax = 1000;
    s.clipYMax = 1000;
    points.clear();
    plotlib::qqmove(s, -100, 150);
    plotlib::qqdraw(s, 300, 150);
    plotlib::qqdraw(s, 300, 300);
    plotlib::qqflush(s);
    expect_path(points, {{3, 0, 150}, {2, 100, 150}, {3, 200, 150}, {2, 300, 150}, {2, 300, 300}});
    // The shield-aware line output: moves pass, draws start at the last point.
    points.clear();
    // qqshdlin passes a move through and splits the following draw from that last point against
    // the regions.
    plotlib::qqshdlin(s, 50, 120, kPathMoveTo);
    plotlib::qqshdlin(s, 250, 120, kPathDrawTo);
    expect_path(points, {{3, 50, 120}, {2, 100, 120}, {3, 200, 120}, {2, 250, 120}});
    // After qqshddef clears the regions the same draw arrives whole.
    plotlib::qqshddef(s);
    points.clear();
    plotlib::qqshdlin(s, 50, 120, kPathMoveTo);
    plotlib::qqshdlin(s, 250, 120, kPathDrawTo);
    expect_path(points, {{3, 50, 120}, {2, 250, 120}});
}

// Wide-line outlines on a device without widths go around the regions too.
TEST_F(RegionClipping, WideLineOutlinesAreCut) {
    store(plotlib::kRegionRectangle, {100, 0, 200, 1000});
    auto& s = state();
    s.clipXMin = 0;
    s.clipYMin = 0;
    s.clipXMax = 2000;
    s.clipYMax = 2000;
    // A width of 5 makes the pipeline produce the line as an outline, whose edges go through the
    // region clipping like any segment.
    s.lineWidth = 5;
    points.clear();
    plotlib::qqmove(s, 50, 500);
    plotlib::qqdraw(s, 250, 500);
    plotlib::qqflush(s);
    ASSERT_FALSE(points.empty());
    // No drawn piece may have its midpoint strictly inside x 100..200; the 0.01 margin lets pieces
    // that end on the square's sides pass.
    for (size_t i = 1; i < points.size(); ++i) {
        const double mx = 0.5 * (points[i].x + points[i - 1].x);
        if (points[i].op == kPathDrawTo) {
            EXPECT_FALSE(mx > 100.01 && mx < 199.99) << i;
        }
    }
}

}  // namespace

}  // namespace region_clipping_test
