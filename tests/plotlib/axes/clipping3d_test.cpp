// The 3-D pen: region codes, plane cuts, segment clipping against the axis
// box and the view volume, pen moves and draws in the three clipping modes,
// curves with gaps, and the checks of 3-D point arrays.
#include "plotlib/axes/clipping3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plotlib/dispatch/dispatch.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/draw/pipe_fixture.h"

namespace clipping3d_test {

namespace {

using drawtest::PathPoint;
using plotlib::kPathDrawTo;
using plotlib::kPathMoveTo;

// Used as a NaN coordinate in the point-check arrays.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A view whose homogeneous coordinates are easy to follow: X = x, Y = y,
// Z = 0.5 + 0.25 z, W = 2, so the view volume is |x| <= 2, |y| <= 2 and
// z >= -2; the page point of a box point is (1000 + 50 x, 1000 - 50 y).
void simple_view(plotlib::LibraryState& s) {
    // Box lengths of 2 make the box -1..1 on each axis, which is half the length on either side of
    // zero.
    auto& d3 = s.axis.d3;
    for (double& l : d3.boxLength) l = 2.0;
    const double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.25, 0.5}, {0, 0, 0, 2}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) d3.viewMatrix[r][c] = m[r][c];
    // With W = 2, a scale of 100 gives 50 page units per box unit. For example, box x = 1 maps to
    // page x = 1000 + 100 * 1 / 2 = 1050.
    d3.screenScale = 100.0;
    d3.screenCentreX = 1000.0;
    d3.screenCentreY = 1000.0;
    // Start with no user transform, clipping against the box (mode 0), and the pen counted as
    // inside.
    d3.userTransformOn = 0;
    d3.clipMode3d = 0;
    d3.penOutside3d = 0;
    // User scaling 0..10 on every axis onto the box -1..1.
    for (int k = 0; k < 3; ++k) {
        d3.scale3d[k][0] = 0.0;
        d3.scale3d[k][1] = 10.0;
        d3.logFlags3d[k] = 0;
        d3.userRange3d[k][0] = 0.0;
        d3.userRange3d[k][1] = 10.0;
        s.axis.logScale[k] = 0;
    }
    // With no depth buffer and no image mode, pen calls reach the path output that the Pen3d tests
    // read.
    s.zBufferActive = 0;
    s.imageModeActive = 0;
}

// Expected page point of a box point under the simple view, with y flipped. For example, box (1,
// 0) gives (1050, 1000).
PathPoint page(int op, double x, double y) { return {op, 1000.0 + 50.0 * x, 1000.0 - 50.0 * y}; }

class ClipBox3d : public coretest::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        simple_view(state());
    }
};

// Per axis, the code is 1 below the box, 2 inside or on a face, and 3 above. The return value
// counts the axes outside. For lengths 2, 4, 6 the half-lengths are 1, 2, 3, so (0, -2.1, 3.1)
// gives y code 1, z code 3 and a count of 2. Even 1e-6 past a face counts as outside.
TEST_F(ClipBox3d, RegionCodesCountTheFacesAsInside) {
    struct Case {
        double length[3];
        double p[3];
        int count;
        int codes[3];
    } cases[] = {
        {{2, 2, 2}, {0, 0, 0}, 0, {2, 2, 2}},
        {{2, 2, 2}, {1, -1, 1}, 0, {2, 2, 2}},  // a corner of the box
        {{2, 2, 2}, {1.000001, 0, 0}, 1, {3, 2, 2}},
        {{2, 2, 2}, {-1.5, 3, -1.0000001}, 3, {1, 3, 1}},
        {{2, 4, 6}, {0, 2, 3}, 0, {2, 2, 2}},
        {{2, 4, 6}, {0, -2.1, 3.1}, 2, {2, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p[0] << " " << c.p[1] << " " << c.p[2]);
        auto& s = state();
        // Overrides the simple view's lengths for this case only; the next case sets them again.
        for (int k = 0; k < 3; ++k) s.axis.d3.boxLength[k] = c.length[k];
        int cx = 0, cy = 0, cz = 0;
        EXPECT_EQ(plotlib::qqreg3d(s, c.p[0], c.p[1], c.p[2], cx, cy, cz), c.count);
        EXPECT_EQ(cx, c.codes[0]);
        EXPECT_EQ(cy, c.codes[1]);
        EXPECT_EQ(cz, c.codes[2]);
    }
}

// Each cut finds where the line through p0 and p1 meets the plane at h. For the x plane at 1, from
// (0,0,0) to (2,4,-2): t = 0.5, so u = y = 2 and v = z = -1. The z plane at 1 needs t = -0.5,
// showing the whole line is used, not just the segment. A line lying in the plane returns p0's
// other coordinates. A line parallel to the plane returns 1 and leaves u and v alone.
TEST(PlaneCut3d, EachPlaneGivesTheOtherTwoCoordinates) {
    using Cut = int (*)(double, double, double, double, double, double, double, double&, double&);
    struct Case {
        const char* name;
        Cut cut;
        double p0[3], p1[3], h;
        int result;
        double u, v;
    } cases[] = {
        {"x plane", plotlib::qqcutx, {0, 0, 0}, {2, 4, -2}, 1, 0, 2, -1},
        {"y plane", plotlib::qqcuty, {0, 0, 0}, {2, 4, -2}, 1, 0, 0.5, -0.5},
        {"z plane", plotlib::qqcutz, {0, 0, 0}, {2, 4, -2}, 1, 0, -1, -2},
        {"beyond the end", plotlib::qqcutx, {0, 1, 1}, {1, 3, 1}, 2, 0, 5, 1},
        {"lies in the plane", plotlib::qqcutx, {1, 7, 8}, {1, 9, 9}, 1, 0, 7, 8},
        {"parallel to the plane", plotlib::qqcuty, {0, 1, 0}, {5, 1, 5}, -1, 1, -99, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The -99 starting values show whether the outputs were written.
        double u = -99, v = -99;
        EXPECT_EQ(c.cut(c.p0[0], c.p0[1], c.p0[2], c.p1[0], c.p1[1], c.p1[2], c.h, u, v), c.result);
        EXPECT_DOUBLE_EQ(u, c.u);
        EXPECT_DOUBLE_EQ(v, c.v);
    }
}

// A visible segment returns 1 with both ends rewritten in place. For example, (0,-3,-2) to (0,1,2)
// enters through y = -1 at t = 0.5, giving (0,-1,0), and leaves through z = 1 at t = 0.75, giving
// (0,0,1). A segment that only touches an edge shrinks to one point and still counts as visible.
TEST_F(ClipBox3d, SegmentsAreClippedToTheBox) {
    struct Case {
        const char* name;
        double a[3], b[3];
        int visible;
        double ca[3], cb[3];
    } cases[] = {
        {"inside stays", {-0.5, 0, 0.2}, {0.5, 0.3, -0.2}, 1, {-0.5, 0, 0.2}, {0.5, 0.3, -0.2}},
        {"through two faces", {-3, 0, 0}, {3, 0, 0}, 1, {-1, 0, 0}, {1, 0, 0}},
        {"end on a face", {0, 0, 0}, {0, 0, 1}, 1, {0, 0, 0}, {0, 0, 1}},
        {"out through a corner region", {0, 0, 0}, {4, 4, 0}, 1, {0, 0, 0}, {1, 1, 0}},
        {"in through y, out through z", {0, -3, -2}, {0, 1, 2}, 1, {0, -1, 0}, {0, 0, 1}},
        {"both beyond one face", {2, -5, 0}, {3, 5, 0}, 0, {}, {}},
        {"passes a corner outside", {-3, 0, 0}, {0, 3, 0}, 0, {}, {}},
        {"touches an edge", {0, 2, 0}, {2, 0, 0}, 1, {1, 1, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double xs[2] = {c.a[0], c.b[0]}, ys[2] = {c.a[1], c.b[1]}, zs[2] = {c.a[2], c.b[2]};
        ASSERT_EQ(plotlib::qqclp3d(state(), xs, ys, zs), c.visible);
        if (c.visible == 0) continue;
        EXPECT_NEAR(xs[0], c.ca[0], 1e-12);
        EXPECT_NEAR(ys[0], c.ca[1], 1e-12);
        EXPECT_NEAR(zs[0], c.ca[2], 1e-12);
        EXPECT_NEAR(xs[1], c.cb[0], 1e-12);
        EXPECT_NEAR(ys[1], c.cb[1], 1e-12);
        EXPECT_NEAR(zs[1], c.cb[2], 1e-12);
    }
}

// The coordinate that was cut lands exactly on the face, so the clipped ends
// count as inside.
TEST_F(ClipBox3d, ClippedEndsLieExactlyOnTheFace) {
    // The far end at 7.77 makes the cut fraction 1.3 / 8.07, which is not exact in floating point.
    // The test still expects x to be exactly 1.
    double xs[2] = {-0.3, 7.77}, ys[2] = {0.1, 0.9}, zs[2] = {0.2, -0.4};
    ASSERT_EQ(plotlib::qqclp3d(state(), xs, ys, zs), 1);
    EXPECT_EQ(xs[1], 1.0);
    int cx, cy, cz;
    EXPECT_EQ(plotlib::qqreg3d(state(), xs[1], ys[1], zs[1], cx, cy, cz), 0);
}

// Inside means |X| <= W, |Y| <= W and 0 <= Z <= W, with equality counting as inside. A negative W
// puts any point outside.
TEST(ViewVolume3d, PointsOnTheBoundaryAreInside) {
    struct Case {
        double X, Y, Z, W;
        int outside;
    } cases[] = {
        {0, 0, 0.5, 1, 0},  {1, -1, 0, 1, 0},  {1, 1, 1, 1, 0},   {1.01, 0, 0.5, 1, 1},
        {0, -1.01, 0.5, 1, 1}, {0, 0, -0.01, 1, 1}, {0, 0, 1.01, 1, 1}, {0, 0, 0.5, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << " " << c.Y << " " << c.Z << " " << c.W);
        EXPECT_EQ(plotlib::qqouthom(c.X, c.Y, c.Z, c.W), c.outside);
    }
}

// Example with different W: from (-2,0,0.5,1) to (0,0,0.5,3), the plane X = -W is met where -2 +
// 2t = -(1 + 2t). That gives t = 0.25, so the end becomes (-1.5, 0, 0.5, 1.5).
TEST(ViewVolume3d, HomogeneousSegmentsAreClippedFromTheirUnclippedEnds) {
    struct Case {
        const char* name;
        double a[4], b[4];
        int visible;
        double ca[4], cb[4];
    } cases[] = {
        {"inside stays", {0.2, 0.1, 0.3, 1}, {-0.5, 0.5, 0.9, 1}, 1, {0.2, 0.1, 0.3, 1}, {-0.5, 0.5, 0.9, 1}},
        // Both ends outside on opposite sides: both move, the second from
        // the unclipped first end.
        {"across in x", {-3, 0, 0.5, 1}, {3, 0, 0.5, 1}, 1, {-1, 0, 0.5, 1}, {1, 0, 0.5, 1}},
        {"crosses the near plane", {0, 0, -1, 1}, {0, 0, 1, 1}, 1, {0, 0, 0, 1}, {0, 0, 1, 1}},
        {"ends at different W", {-2, 0, 0.5, 1}, {0, 0, 0.5, 3}, 1, {-1.5, 0, 0.5, 1.5}, {0, 0, 0.5, 3}},
        {"both beyond one side", {2, -5, 0.5, 1}, {3, 5, 0.5, 1}, 0, {}, {}},
        {"passes a corner outside", {-3, 0, 0.5, 1}, {0, 3, 0.5, 1}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double X[2] = {c.a[0], c.b[0]}, Y[2] = {c.a[1], c.b[1]}, Z[2] = {c.a[2], c.b[2]},
               W[2] = {c.a[3], c.b[3]};
        ASSERT_EQ(plotlib::qqclphom(X, Y, Z, W), c.visible);
        if (c.visible == 0) continue;
        const double* got[4] = {X, Y, Z, W};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(got[k][0], c.ca[k], 1e-12) << k;
            EXPECT_NEAR(got[k][1], c.cb[k], 1e-12) << k;
        }
    }
}

// Pen moves and draws reaching the device (GRAMET, page points).
class Pen3d : public drawtest::PipeTest {
protected:
    // Applies the simple view before any test body runs.
    Pen3d() { simple_view(state()); }
    struct Step {
        char op;  // 'm' qqmov3d, 'd' qqdrw3d
        double x, y, z;
    };
    // Replays the moves and draws, then flushes so the pending path shows up in points.
    void run(const std::vector<Step>& steps) {
        auto& s = state();
        for (const Step& st : steps) {
            if (st.op == 'm') plotlib::qqmov3d(s, st.x, st.y, st.z);
            else plotlib::qqdrw3d(s, st.x, st.y, st.z);
        }
        plotlib::qqflush(s);
    }
    void expect_points(const std::vector<PathPoint>& want) {
        ASSERT_EQ(points.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(points[i].op, want[i].op);
            // The 0.51 margin lets each coordinate be off by just over half a unit from the exact
            // page value.
            EXPECT_NEAR(points[i].x, want[i].x, 0.51);
            EXPECT_NEAR(points[i].y, want[i].y, 0.51);
        }
    }
};

// Modes: 0 clips to the box, 1 to the view volume, 2 does not clip. In "box: out and back in", the
// return from (3,0,0) to (0,0.5,0) meets x = 1 at t = 2/3 and y = 1/3, so drawing resumes there
// with a move. In "volume: cut at the near plane", z = -2 gives Z = 0, reached halfway, at y =
// 0.5.
TEST_F(Pen3d, LinesAreClippedByMode) {
    struct Case {
        const char* name;
        int mode;
        std::vector<Step> steps;
        std::vector<PathPoint> want;
    } cases[] = {
        {"box: inner piece starts with a move", 0, {{'m', -3, 0, 0}, {'d', 3, 0, 0}},
         {page(kPathMoveTo, -1, 0), page(kPathDrawTo, 1, 0)}},
        {"box: out and back in", 0, {{'m', 0, 0, 0}, {'d', 3, 0, 0}, {'d', 0, 0.5, 0}, {'d', 0, 1, 0}},
         {page(kPathMoveTo, 0, 0), page(kPathDrawTo, 1, 0), page(kPathMoveTo, 1, 1.0 / 3.0),
          page(kPathDrawTo, 0, 0.5), page(kPathDrawTo, 0, 1)}},
        {"box: point on a face is drawn to", 0, {{'m', 0, 0, 0}, {'d', 1, 1, 1}},
         {page(kPathMoveTo, 0, 0), page(kPathDrawTo, 1, 1)}},
        {"box: wholly outside", 0, {{'m', 2, 2, 0}, {'d', 3, 0, 0}}, {}},
        {"none: nothing is clipped", 2, {{'m', -3, 0, 0}, {'d', 3, 0, 5}},
         {page(kPathMoveTo, -3, 0), page(kPathDrawTo, 3, 0)}},
        {"volume: cut at the sides", 1, {{'m', -3, 0, 0}, {'d', 3, 0, 0}},
         {page(kPathMoveTo, -2, 0), page(kPathDrawTo, 2, 0)}},
        {"volume: cut at the near plane", 1, {{'m', 1, 0, -4}, {'d', 1, 1, 0}},
         {page(kPathMoveTo, 1, 0.5), page(kPathDrawTo, 1, 1)}},
        {"volume: the box does not clip", 1, {{'m', 0, 0, 0}, {'d', 1.5, 0, 5}},
         {page(kPathMoveTo, 0, 0), page(kPathDrawTo, 1.5, 0)}},
        // The way back in starts from the point left, cut at the side X = 2.
        {"volume: out and back in", 1, {{'m', 0, 0, 0}, {'d', 3, 0, 0}, {'d', 0, 1, 0}},
         {page(kPathMoveTo, 0, 0), page(kPathDrawTo, 2, 0), page(kPathMoveTo, 2, 1.0 / 3.0),
          page(kPathDrawTo, 0, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens with a move, so the pen left by the previous case does not matter.
        points.clear();
        state().axis.d3.clipMode3d = c.mode;
        run(c.steps);
        expect_points(c.want);
    }
}

// Mode 3 draws nothing, but its moves still set the pen for a later mode.
TEST_F(Pen3d, UnknownModeDrawsNothingButMoves) {
    auto& s = state();
    s.axis.d3.clipMode3d = 3;
    run({{'m', 0, 0, 0}, {'d', 0.5, 0, 0}, {'d', 0.5, 0.5, 0}});
    for (const PathPoint& p : points) EXPECT_NE(p.op, kPathDrawTo);
    points.clear();
    s.axis.d3.clipMode3d = 3;
    plotlib::qqmov3d(s, 0, 0, 0);
    // A move in mode 3 still records the point and marks the pen as inside.
    EXPECT_EQ(s.axis.d3.penPrevious3d[0], 0.0);
    EXPECT_EQ(s.axis.d3.penOutside3d, 0);
    s.axis.d3.clipMode3d = 0;
    // The lone draw in mode 0 starts with a move to the point remembered from mode 3.
    run({{'d', 0.5, 0.5, 0}});
    expect_points({page(kPathMoveTo, 0, 0), page(kPathDrawTo, 0.5, 0.5)});
}

// Points at or behind the view point have no picture: the segments that
// touch them are left out and the pen goes on with a move.
TEST_F(Pen3d, PointsBehindTheViewerDropTheirSegments) {
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        points.clear();
        auto& s = state();
        s.axis.d3.clipMode3d = mode;
        // W = 0.5 + x: no picture for x <= -0.5.
        s.axis.d3.viewMatrix[3][0] = 1.0;
        s.axis.d3.viewMatrix[3][3] = 0.5;
        run({{'m', 0.5, 0, 0}, {'d', -0.8, 0, 0}, {'d', 0.5, 0.5, 0}, {'d', 0.5, 1, 0}});
        // W = 1 at x = 0.5: page points (1000 + 100 x, 1000 - 100 y).
        expect_points({{kPathMoveTo, 1050, 1000}, {kPathMoveTo, 1050, 950}, {kPathDrawTo, 1050, 900}});
        for (const PathPoint& p : points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        // Restores the matrix that was changed above before the next mode runs.
        simple_view(s);
    }
}

TEST_F(Pen3d, UserTransformMovesThePointsFirst) {
    auto& s = state();
    auto& d3 = s.axis.d3;
    d3.userTransformOn = 1;
    // The rows give x' = -y + 0.25, y' = x and z' = z. So (0,0,0) becomes (0.25,0,0), and
    // (0,0.5,0) becomes (-0.25,0,0).
    const double m[3][4] = {{0, -1, 0, 0.25}, {1, 0, 0, 0}, {0, 0, 1, 0}};  // quarter turn, shift
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) d3.userTransform[r][c] = m[r][c];
    run({{'m', 0, 0, 0}, {'d', 0, 0.5, 0}});
    expect_points({page(kPathMoveTo, 0.25, 0), page(kPathDrawTo, -0.25, 0)});
}

TEST_F(Pen3d, DepthDrawingOnlyRemembersTheMove) {
    auto& s = state();
    // With depth drawing on, the move sets penOutside3d and stores the point but emits nothing,
    // even after a flush.
    s.zBufferActive = 1;
    plotlib::qqmov3d(s, 0.25, -0.5, 3.0);
    EXPECT_EQ(s.axis.d3.penOutside3d, 1);
    EXPECT_EQ(s.axis.d3.penPrevious3d[0], 0.25);
    EXPECT_EQ(s.axis.d3.penPrevious3d[1], -0.5);
    EXPECT_EQ(s.axis.d3.penPrevious3d[2], 3.0);
    s.zBufferActive = 0;
    plotlib::qqflush(s);
    EXPECT_TRUE(points.empty());
}

// The limit is compared with differences in user units. The z step from 5 to 7 is 2 > 1.5, so the
// curve breaks, although it is only 0.4 in box units. In x the steps are 1, 0 and 1 against 0.5,
// so the curve breaks twice. A gap exactly equal to the limit does not break.
TEST_F(Pen3d, CurvesBreakAtGaps) {
    struct Case {
        const char* name;
        int axis;  // -1 no gap check
        double limit;
        std::vector<int> ops;
    } cases[] = {
        {"no gap check", -1, 0, {kPathMoveTo, kPathDrawTo, kPathDrawTo, kPathDrawTo}},
        {"z gap", 2, 1.5, {kPathMoveTo, kPathDrawTo, kPathMoveTo, kPathDrawTo}},
        {"x gap", 0, 0.5, {kPathMoveTo, kPathMoveTo, kPathDrawTo, kPathMoveTo}},
        {"gap equal to the limit is drawn", 2, 2.0, {kPathMoveTo, kPathDrawTo, kPathDrawTo, kPathDrawTo}},
    };
    const double x[4] = {5, 6, 6, 7}, y[4] = {5, 5, 6, 6}, z[4] = {5, 5, 7, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points.clear();
        auto& s = state();
        for (int k = 0; k < 3; ++k) {
            s.axis.gapCheck[k] = k == c.axis ? 1 : 0;
            s.axis.gapLimit[k] = c.limit;
        }
        // Saved to show that drawing the curve leaves the current colour as it was.
        const plotlib::ColourValue colour = s.currentColour;
        plotlib::qqcrv3d(s, x, y, z, 4);
        plotlib::qqflush(s);
        // A single-point piece ends as a lone move; flushes send moves only.
        std::vector<int> ops;
        for (const PathPoint& p : points) ops.push_back(p.op);
        EXPECT_EQ(ops, c.ops);
        // User 0..10 onto box -1..1: the first point (5, 5, 5) is the box
        // centre, page 1000.
        ASSERT_FALSE(points.empty());
        EXPECT_NEAR(points[0].x, 1000.0, 0.51);
        EXPECT_EQ(s.currentColour, colour);
    }
}

// Only a log axis is checked. Negatives in x and z pass when only y is logarithmic. Turning
// nonPositiveLog on accepts the zero and gives no warning.
TEST_F(ClipBox3d, NonPositiveValuesOnLogAxes) {
    struct Case {
        const char* name;
        int logAxis;
        int nonPositiveLog;
        double bad[3];  // one value per axis put into the arrays
        int result;
    } cases[] = {
        {"linear axes take anything", -1, 0, {-1, 0, -5}, 0},
        {"log z finds a zero", 2, 0, {1, 1, 0}, 1},
        {"log x finds a negative", 0, 0, {-2, 1, 1}, 1},
        {"log y all positive", 1, 0, {-2, 3, -1}, 0},
        {"replacement on", 2, 1, {1, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = state();
        for (int k = 0; k < 3; ++k) s.axis.logScale[k] = k == c.logAxis ? 1 : 0;
        s.axis.nonPositiveLog = c.nonPositiveLog;
        const double x[3] = {1, c.bad[0], 2}, y[3] = {1, c.bad[1], 2}, z[3] = {1, c.bad[2], 2};
        coretest::StdoutCapture out;
        EXPECT_EQ(plotlib::qqlog3d(s, x, y, z, 3), c.result);
        const bool warned = out.text().find("Non positive values for log scaling") != std::string::npos;
        EXPECT_EQ(warned, c.result == 1);
    }
}

// Only the third point appears in the note. The second point, whose y of 20 is out of range but
// whose z is NaN, is never counted as outside. The NaN is counted only with the NaN check on, even
// when point checking is off.
TEST_F(ClipBox3d, PointChecksCountNaNsAndReportPointsOutside) {
    struct Case {
        const char* name;
        int nanCheck, checkMode, warningsOn;
        int nanCount, outside;
        const char* note;  // expected text, or null for none
    } cases[] = {
        {"defaults", 0, 1, 1, 0, 1, "(  1.1000e+01 /  5.0000e+00 / -2.5000e-01) out of axis scaling"},
        {"NaN check on", 1, 1, 1, 1, 1, "(  1.1000e+01 /  5.0000e+00 / -2.5000e-01) out of axis scaling"},
        {"point check off", 1, 0, 1, 1, 0, nullptr},
        {"warnings off", 0, 1, 0, 0, 0, nullptr},
    };
    // On the range limits, NaN (outside in y), outside in x and z, inside.
    const double x[4] = {0, 5, 11, 3}, y[4] = {10, 20, 5, 3}, z[4] = {10, kNaN, -0.25, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = state();
        s.nanCheck = c.nanCheck;
        s.checkMode = c.checkMode;
        s.warningsOn = static_cast<uint8_t>(c.warningsOn);
        s.nanCount = 0;
        s.outOfRangeCount = 0;
        // Saved to show that the note does not add to the warning count.
        const int warnings = s.warningCount;
        coretest::StdoutCapture out;
        plotlib::qqchk3d(s, x, y, z, 4);
        const std::string text = out.text();
        EXPECT_EQ(s.nanCount, c.nanCount);
        EXPECT_EQ(s.outOfRangeCount, c.outside);
        EXPECT_EQ(s.warningCount, warnings);  // notes are not counted
        if (c.note == nullptr) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find(c.note), std::string::npos) << text;
            // The first and last occurrence match, so the note appears exactly once.
            EXPECT_EQ(text.find("out of axis scaling"), text.rfind("out of axis scaling")) << text;
        }
    }
}

}  // namespace

}  // namespace clipping3d_test
