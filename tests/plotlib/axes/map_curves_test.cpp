// Curves on maps: segments interpolated in degrees or along great circles,
// cut at the visible hemisphere of azimuthal maps, and the curve attributes.
#include "plotlib/axes/map_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plotlib/axes/axis_coordinates.h"
#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/map_projections.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/axes/curve_fixture.h"

namespace map_curves_test {

namespace {

using coretest::StdoutCapture;
using curvetest::CurveTest;
using drawtest::PathPoint;

class MapCurves : public CurveTest {
protected:
    // A map axis system of the projection `code` on 1001 x 1001 plot units
    // with its lower left corner at (500, 1500), as grafmp sets it up.
    void open_map(int code, double xa, double xe, double ya, double ye) {
        plotlib::LibraryState& s = st();
        plotlib::LibraryState::AxisSystem& a = s.axis;
        a.axisKind = 2;
        a.projectionCode = code;
        a.axisLength[0] = 1001;
        a.axisLength[1] = 1001;
        a.axisOriginX = 500;
        a.axisOriginY = 1500;
        plotlib::qqmapscl(s, xa, xe, xa, (xe - xa) / 4, ya, ye, ya, (ye - ya) / 4);
        plotlib::qqaxwin(s, 1001, 1001);
        s.level = 2;
        take_points();
    }
    void draw(const std::vector<double>& x, const std::vector<double>& y) {
        plotlib::curvmp(x.data(), y.data(), static_cast<int>(x.size()));
    }
    // The ends of the drawn pieces; a draw to the point reached already
    // (the end point drawn once more after its last step) adds none.
    static std::vector<PathPoint> pieces(const std::vector<PathPoint>& pts) {
        std::vector<PathPoint> out;
        for (size_t i = 1; i < pts.size(); ++i) {
            if (pts[i].op != plotlib::kPathDrawTo) continue;
            if (std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y) < 1e-6) continue;
            out.push_back(pts[i]);
        }
        return out;
    }
    // The plot point of (lon, lat) by the map's transformation.
    PathPoint plot(double lon, double lat) {
        PathPoint p{0, 0, 0};
        plotlib::qqtrf2d(st(), lon, lat, p.x, p.y);
        return p;
    }
};

TEST_F(MapCurves, SegmentsFollowTheProjectionInOneDegreeSteps) {
    struct Case {
        const char* name;
        int code;
        std::vector<double> x, y;
        int pieces;
    } cases[] = {
        {"Mercator, ten degrees", 1, {0, 10}, {0, 0}, 10},
        {"Mercator, along a meridian", 1, {5, 5}, {-20, 30}, 50},
        {"Mercator, 3-4-5 triangle", 1, {0, 3}, {0, 4}, 5},
        {"Mercator, less than a degree", 1, {1, 1.5}, {2, 2.5}, 1},
        {"CYLI, straight", 0, {0, 10}, {0, 0}, 1},
        {"equal-area cylinder", 6, {-10, 10}, {0, 0}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_map(c.code, -40, 40, -60, 60);
        draw(c.x, c.y);
        const std::vector<PathPoint> pts = take_points();
        ASSERT_FALSE(pts.empty());
        EXPECT_EQ(pts.front().op, plotlib::kPathMoveTo);
        // Every piece ends on the projected point of its degree step.
        const std::vector<PathPoint> drawn = pieces(pts);
        ASSERT_EQ(static_cast<int>(drawn.size()), c.pieces);
        for (int i = 0; i < c.pieces; ++i) {
            const double f = static_cast<double>(i + 1) / c.pieces;
            const PathPoint q = plot(c.x[0] + f * (c.x[1] - c.x[0]), c.y[0] + f * (c.y[1] - c.y[0]));
            EXPECT_NEAR(drawn[i].x, q.x, 1e-6) << i;
            EXPECT_NEAR(drawn[i].y, q.y, 1e-6) << i;
        }
        // Straight map lines keep the point of their move.
        const int last = c.code == 0 ? 0 : 1;
        EXPECT_EQ(st().axis.lastMapPoint[0], c.x[last]);
        EXPECT_EQ(st().axis.lastMapPoint[1], c.y[last]);
    }
}

TEST_F(MapCurves, FarLongitudesEndAfterAtMost3600Pieces) {
    open_map(1, -40, 40, -60, 60);
    // Small enough a scale that the whole line stays on the page.
    st().axis.yFactor = 5;
    st().clipShape = 1;
    struct Case {
        double lon;
        int pieces;
    } cases[] = {{3000, 3000}, {7200, 3600}, {1e12, 3600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lon);
        const auto start = std::chrono::steady_clock::now();
        draw({0, c.lon}, {0, 0});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(st().axis.lastMapPoint[0], c.lon);
        std::vector<PathPoint> pts = take_points();
        if (c.lon > 1e6) continue;  // the far end lies beyond the page
        EXPECT_EQ(static_cast<int>(pieces(pts).size()), c.pieces);
        const PathPoint end = plot(c.lon, 0);
        EXPECT_NEAR(pts.back().x, end.x, 1e-6);
    }
}

TEST_F(MapCurves, GreatCirclesAndStraightLinesByMapLineMode) {
    open_map(1, -40, 40, -60, 60);
    struct Case {
        int mode;
        int pieces;
    } cases[] = {{0, 1}, {2, 0}, {7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        st().axis.mapLineMode = c.mode;
        draw({-20, 20}, {30, 30});
        const std::vector<PathPoint> pts = take_points();
        if (c.mode == 2) {
            // About 0.01 radians a piece: a 40-degree arc at latitude 30
            // (34.7 degrees of great circle) in 58 points plus the end.
            EXPECT_EQ(draws(pts), 59);
            // The great circle bulges towards the pole: higher than 30 in
            // the middle (smaller plot y than the end points).
            double top = 1e9;
            for (const PathPoint& p : pts) top = std::min(top, p.y);
            EXPECT_LT(top, plot(0, 30).y - 10);
            EXPECT_NEAR(pts.back().x, plot(20, 30).x, 1e-6);
        } else {
            EXPECT_EQ(draws(pts), c.pieces);
        }
    }
}

TEST_F(MapCurves, AzimuthalLinesStopAtTheVisibleHemisphere) {
    open_map(31, -180, 180, -90, 90);  // orthographic hemisphere centred at (0, 0)
    st().clipShape = 1;                 // the frame circle's clipping aside
    const double cx = st().axis.plotOriginX, cy = st().axis.plotOriginY;
    const double radius = st().axis.yFactor;  // sin(90 degrees) = 1
    struct Case {
        std::vector<double> x, y;
        bool drawn;
    } cases[] = {{{0, 120}, {0, 0}, true}, {{100, 150}, {0, 0}, false}, {{-60, 30}, {10, 80}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x[1]);
        draw(c.x, c.y);
        const std::vector<PathPoint> pts = take_points();
        EXPECT_EQ(draws(pts) > 0, c.drawn);
        for (size_t i = 1; i < pts.size(); ++i) {
            if (pts[i].op != plotlib::kPathDrawTo) continue;
            EXPECT_LE(std::hypot(pts[i - 1].x - cx, pts[i - 1].y - cy), radius + 1e-6);
            EXPECT_LE(std::hypot(pts[i].x - cx, pts[i].y - cy), radius + 1e-6);
        }
    }
    draw({0, 120}, {0, 0});
    const std::vector<PathPoint> pts = take_points();
    ASSERT_FALSE(pts.empty());
    // The line ends on the frame circle, at the right of the centre.
    EXPECT_NEAR(pts.back().x, cx + radius, 1e-6);
    EXPECT_NEAR(pts.back().y, cy, 1e-3);
}

TEST(MapRadius, ClipsAngularDistancesAtTheRadius) {
    plotlib::LibraryState s{};
    s.axis.angularRadius = 1.5;
    struct Case {
        int off;
        double c0, c1;
        int result;
        double out0, out1;
    } cases[] = {
        {0, 1, 1.2, 0, 1, 1.2},   {0, 1.5, 1.5, 0, 1.5, 1.5}, {0, 2, 3, -1, 2, 3},
        {0, 1, 2, 1, 1, 1.5},     {0, 2.5, 0.5, 1, 1.5, 0.5}, {1, 2, 3, 0, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c0 * 10 + c.c1);
        s.axis.radiusClipOff = c.off;
        double c0 = c.c0, c1 = c.c1;
        EXPECT_EQ(plotlib::qqradclp(s, c0, c1), c.result);
        EXPECT_EQ(c0, c.out0);
        EXPECT_EQ(c1, c.out1);
    }
}

TEST_F(MapCurves, SinglePointsGapsAndRefusedCounts) {
    open_map(1, -40, 40, -60, 60);
    draw({5}, {5});
    const std::vector<PathPoint> one = take_points();
    EXPECT_EQ(draws(one), 0);
    // A gap test on X lifts the pen between the two pairs.
    st().axis.gapCheck[0] = 1;
    st().axis.gapLimit[0] = 5;
    draw({0, 1, 10, 11}, {0, 0, 0, 0});
    int moves = 0;
    for (const PathPoint& p : take_points()) moves += p.op == plotlib::kPathMoveTo;
    EXPECT_EQ(moves, 2);
    std::string text;
    {
        StdoutCapture out;
        const double x[1] = {0};
        plotlib::curvmp(x, x, 0);
        plotlib::curvmp(x, x, -4);
        text = out.text();
    }
    EXPECT_NE(text.find(" <<<< Warning 2: Incorrect parameter in curvmp!   (0)"), std::string::npos);
    EXPECT_NE(text.find(" <<<< Warning 2: Incorrect parameter in curvmp!   (-4)"), std::string::npos);
    EXPECT_TRUE(take_points().empty());
}

TEST_F(MapCurves, AttributesAndLegendAsForCurves) {
    open_map(1, -40, 40, -60, 60);
    plotlib::LibraryState& s = st();
    draw({0, 10}, {0, 0});
    draw({0, 10}, {5, 5});
    EXPECT_EQ(s.legendCount, 2);
    EXPECT_EQ(s.axis.curveCount, 3);
    // Other curve modes are drawn as lines after warning 14, once per stroke.
    s.axis.curveMode = 6;
    s.axis.curveThickness = 2;
    std::string text;
    {
        StdoutCapture out;
        draw({0, 10}, {0, 0});
        text = out.text();
    }
    int count = 0;
    for (size_t p = 0; (p = text.find(" <<<< Warning 14: Linear interpolation must be used in curvmp!", p)) !=
                       std::string::npos;
         ++p)
        ++count;
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(take_points().empty());
    EXPECT_EQ(s.lineOffset, 0.0);
    // The cycle's line style for one curve only.
    s.axis.curveMode = 0;
    s.axis.curveThickness = 1;
    s.axis.cycleMode = 2;
    s.cycleIndex = 5;
    draw({0, 10}, {0, 0});
    EXPECT_EQ(s.legendTable[4].lineStyle, 4);
    EXPECT_EQ(s.lineStyle, 0);
    EXPECT_EQ(s.dashCount, 1);
}

TEST_F(MapCurves, WorldMapsAreNotClippedToTheAxisRectangle) {
    struct Case {
        int code;
        bool beyond;
    } cases[] = {{1, false}, {10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        open_map(c.code, -40, 40, -60, 60);
        // Far to the right of the map's longitudes.
        draw({30, 80}, {0, 0});
        double right = 0;
        for (const PathPoint& p : take_points()) right = std::max(right, p.x);
        EXPECT_EQ(right > 1500, c.beyond) << right;
    }
}

TEST_F(MapCurves, PointsWithoutPlotPositionLiftThePen) {
    open_map(1, -40, 40, -60, 60);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    st().nanCheck = 0;
    draw({0, 1, nan, 3, 4}, {0, 0, 0, 0, 0});
    const std::vector<PathPoint> pts = take_points();
    ASSERT_FALSE(pts.empty());
    EXPECT_NEAR(pts.back().x, plot(4, 0).x, 1e-6);
    // No draw crosses the missing point: from 1 it goes on only after a move.
    for (size_t i = 1; i < pts.size(); ++i) {
        if (pts[i].op == plotlib::kPathDrawTo) {
            EXPECT_LT(std::fabs(pts[i].x - pts[i - 1].x), plot(1, 0).x - plot(0, 0).x + 1e-6) << i;
        }
    }
}

}  // namespace

}  // namespace map_curves_test
