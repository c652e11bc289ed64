// Map axis systems: grafmp with linear, projected, world and hemisphere
// maps, ticks where meridians and parallels cross the axes, further map
// axes, and the faults an axis system refuses.
#include "plotlib/axes/map_axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plotlib/axes/axis_coordinates.h"
#include "plotlib/axes/axis_drawing.h"
#include "plotlib/axes/map_projections.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/raster_page.h"
#include "tests/plotlib/axes/map_fixture.h"

namespace map_axes_test {

namespace {

using maptest::Pt;
using maptest::Segment;

struct Text {
    std::string text;
    int x, y, angle, height;
};

class MapAxes : public maptest::MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        plotlib::qqaxtsnk(&MapAxes::take_text, this);
    }
    void TearDown() override {
        plotlib::qqaxtsnk(nullptr, nullptr);
        MapTest::TearDown();
    }
    // The label and name texts handed to the text routine so far, then
    // forgotten.
    std::vector<Text> take_texts() {
        std::vector<Text> out;
        out.swap(texts_);
        return out;
    }
    std::vector<Text> texts_;
    static void take_text(void* self, const char* text, int x, int y, int angle, int height) {
        static_cast<MapAxes*>(self)->texts_.push_back({text, x, y, angle, height});
    }

    plotlib::LibraryState::AxisSystem& axis() { return st().axis; }
    // Page positions come back from device units with rounding noise.
    static bool same(double a, double b) { return std::fabs(a - b) < 1e-6; }

    // Vertical two-point segments starting on row y: (x, length) pairs.
    static std::vector<std::pair<int, int>> vertical_ticks(const std::vector<maptest::Polyline>& lines,
                                                           double y) {
        std::vector<std::pair<int, int>> out;
        for (const Segment& s : maptest::two_point_segments(lines))
            if (same(s.x1, s.x2) && same(s.y1, y) && std::fabs(s.y2 - s.y1) <= 30)
                out.push_back({static_cast<int>(std::lround(s.x1)), static_cast<int>(std::lround(s.y2 - s.y1))});
        std::sort(out.begin(), out.end());
        return out;
    }
    // Horizontal two-point segments starting on column x: (y, length) pairs.
    static std::vector<std::pair<int, int>> horizontal_ticks(const std::vector<maptest::Polyline>& lines,
                                                             double x) {
        std::vector<std::pair<int, int>> out;
        for (const Segment& s : maptest::two_point_segments(lines))
            if (same(s.y1, s.y2) && same(s.x1, x) && std::fabs(s.x2 - s.x1) <= 30)
                out.push_back({static_cast<int>(std::lround(s.y1)), static_cast<int>(std::lround(s.x2 - s.x1))});
        std::sort(out.begin(), out.end());
        return out;
    }
    // Same lengths in the same order, positions within one unit (the
    // expected ones are computed in another order of operations).
    static void expect_ticks(const std::vector<std::pair<int, int>>& got,
                             const std::vector<std::pair<int, int>>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, want[i].first, 1) << i;
            EXPECT_EQ(got[i].second, want[i].second) << i;
        }
    }
};

// A linear map is scaled and drawn like graf: ticks every 15 degrees (every
// other one major, 24 units; minor 16), bottom and right outwards, top and
// left outwards on their sides; labels only on the bottom and left.
TEST_F(MapAxes, CylindricalMapDrawsLinearAxes) {
    plotlib::projct("CYLI");
    plotlib::grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
    ASSERT_EQ(st().level, 2);
    EXPECT_EQ(axis().axisKind, 2);
    const std::vector<maptest::Polyline> lines = take_lines();
    std::vector<std::pair<int, int>> bottom, top, left, right;
    for (int k = 0; k <= 24; ++k) {
        const int len = k % 2 == 0 ? 24 : 16;
        const int x = static_cast<int>(494 + 1979.0 * 15 * k / 360 + 0.5);
        bottom.push_back({x, len});
        top.push_back({x, -len});
    }
    for (int k = 0; k <= 12; ++k) {
        const int len = k % 2 == 0 ? 24 : 16;
        const int y = static_cast<int>(1799.5 - 1399.0 * 15 * k / 180);
        left.push_back({y, -len});
        right.push_back({y, len});
    }
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    expect_ticks(vertical_ticks(lines, 1799), bottom);
    expect_ticks(vertical_ticks(lines, 400), top);
    expect_ticks(horizontal_ticks(lines, 494), left);
    expect_ticks(horizontal_ticks(lines, 2473), right);
    // Labels under each major bottom tick (labels start 48 below the axis,
    // 36 high); nothing beyond the top ticks.
    for (int k = 0; k <= 24; k += 2) {
        const double x = bottom[k].first;
        bool found = false;
        for (const maptest::Polyline& l : lines)
            for (const Pt& p : l)
                if (std::fabs(p.x - x) < 80 && p.y >= 1846 && p.y <= 1884) found = true;
        EXPECT_TRUE(found) << x;
    }
    for (const maptest::Polyline& l : lines)
        for (const Pt& p : l) EXPECT_GE(p.y, 375.0);
}

// Mercator: the Y ticks lie where the parallels cross the left axis line,
// closer together near the equator.
TEST_F(MapAxes, MercatorTicksFollowTheParallels) {
    plotlib::projct("MERC");
    plotlib::grafmp(-180, 180, -180, 30, -80, 80, -80, 20);
    ASSERT_EQ(st().level, 2);
    const std::vector<std::pair<int, int>> ticks = horizontal_ticks(take_lines(), 494);
    ASSERT_EQ(ticks.size(), 17u);
    for (int k = 0; k <= 16; ++k) {
        double px = 0, py = 0;
        plotlib::qqtrf2d(st(), -180.0, -80.0 + 10.0 * k, px, py);
        EXPECT_EQ(ticks[16 - k].first, static_cast<int>(std::lround(py))) << k;
    }
    // Spacing grows from the equator towards the poles.
    for (int k = 8; k < 15; ++k) {
        EXPECT_LT(ticks[k + 1].first - ticks[k].first, ticks[k + 2].first - ticks[k + 1].first);
    }
}

// Label selection on a map axis: all, without first and last, first and
// last, first only, last only; a selection of first and last with a single
// label draws it once. Labels are centred under their tick, below the ticks.
TEST_F(MapAxes, LabelSelectionAndPlacement) {
    plotlib::projct("CYLI");
    plotlib::grafmp(-180, 180, -180, 60, -90, 90, -90, 30);
    ASSERT_EQ(st().level, 2);
    struct Case {
        int code;
        double b;  // end of the axis drawn
        std::vector<std::string> texts;
    } cases[] = {
        {0, 180, {"-180.0", "-120.0", "-60.0", "0.0", "60.0", "120.0", "180.0"}},
        {3, 180, {"-120.0", "-60.0", "0.0", "60.0", "120.0"}},
        {4, 180, {"-180.0", "180.0"}},
        {5, 180, {"-180.0"}},
        {6, 180, {"180.0"}},
        {4, -150, {"-180.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.b));
        axis().labelSelection[0] = c.code;
        take_texts();
        plotlib::xaxmap(-180, c.b, -180, 60, "", 0, 1000);
        const std::vector<Text> texts = take_texts();
        std::vector<std::string> got;
        for (const Text& t : texts) {
            got.push_back(t.text);
            const double v = std::atof(t.text.c_str());
            const double tick = 494 + (v + 180) * 1979.0 / (c.b + 180);
            EXPECT_NEAR(t.x + plotlib::nlmess(t.text.c_str()) / 2.0, tick, 1.5) << t.text;
            EXPECT_EQ(t.y, 1000 + 24 + 24);
            EXPECT_EQ(t.angle, 0);
        }
        EXPECT_EQ(got, c.texts);
    }
}

// Y labels of a projected map stand where the parallels cross the axis,
// right-aligned left of the ticks and centred on their row.
TEST_F(MapAxes, MercatorLabelsOnTheirParallels) {
    plotlib::projct("MERC");
    plotlib::grafmp(-180, 180, -180, 30, -80, 80, -80, 20);
    int found = 0;
    for (const Text& t : take_texts()) {
        if (t.x >= 494 || t.y > 1799) continue;  // the left axis only
        ++found;
        const double lat = std::atof(t.text.c_str());
        double px = 0, py = 0;
        plotlib::qqtrf2d(st(), -180.0, lat, px, py);
        EXPECT_EQ(t.y, static_cast<int>(std::lround(py)) - 18) << t.text;
        EXPECT_EQ(t.x + plotlib::nlmess(t.text.c_str()), 494 - 24 - 24) << t.text;
    }
    EXPECT_EQ(found, 9);
}

// A world map draws only its outline: the edge meridians, 181 points each,
// no axes, no labels, no rectangle.
TEST_F(MapAxes, AitoffMapDrawsItsOutlineOnly) {
    plotlib::projct("AITO");
    plotlib::grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
    ASSERT_EQ(st().level, 2);
    EXPECT_EQ(axis().outlineFrame, 1);
    EXPECT_EQ(axis().axesSuppressed, 0);
    std::vector<Pt> outline;
    for (int j = 0; j <= 180; ++j) {
        double px = 0, py = 0;
        plotlib::qqtrf2d(st(), -180.0, -90.0 + j, px, py);
        outline.push_back({px, py});
    }
    for (int j = 0; j <= 180; ++j) {
        double px = 0, py = 0;
        plotlib::qqtrf2d(st(), 180.0, 90.0 - j, px, py);
        outline.push_back({px, py});
    }
    const std::vector<Pt> drawn = take_points();
    ASSERT_FALSE(drawn.empty());
    auto same = [](const Pt& a, const Pt& b) {
        return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
    };
    // Every point drawn is a vertex of the outline, and every vertex is drawn.
    for (const Pt& p : drawn) {
        bool onOutline = false;
        for (const Pt& q : outline) onOutline = onOutline || same(p, q);
        EXPECT_TRUE(onOutline) << p.x << " " << p.y;
    }
    for (const Pt& q : outline) {
        bool isDrawn = false;
        for (const Pt& p : drawn) isDrawn = isDrawn || same(p, q);
        EXPECT_TRUE(isDrawn) << q.x << " " << q.y;
    }
}

// Latitude labels along the outline of world and hemisphere maps: none,
// left side only, right side only, both sides; the outline itself stays.
TEST_F(MapAxes, LatitudeLabelsAlongTheOutline) {
    struct Case {
        const char* projection;
        double xa, xe;
        int setting;
        bool left, right;
    } cases[] = {
        {"AITO", -180, 180, 0, false, false}, {"AITO", -180, 180, 1, true, false},
        {"HAMM", -180, 180, 2, false, true},  {"WINK", -180, 180, 3, true, true},
        {"ORTH", -90, 90, 1, true, false},    {"STER", -90, 90, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.projection) + " " + std::to_string(c.setting));
        plotlib::endgrf();
        plotlib::projct(c.projection);
        axis().latitudeLabels = c.setting;
        // The widest world maps put their left labels partly off the page,
        // which the text routine reports.
        coretest::StdoutCapture out;
        plotlib::grafmp(c.xa, c.xe, c.xa, 30, -90, 90, -90, 30);
        ASSERT_EQ(st().level, 2);
        // The outline's horizontal extent on the equator.
        double x1 = 0, x2 = 0, py = 0;
        if (c.xa == -180) {
            plotlib::qqtrf2d(st(), -180.0, 0.0, x1, py);
            plotlib::qqtrf2d(st(), 180.0, 0.0, x2, py);
        } else {
            x1 = 1484 - 700;
            x2 = 1484 + 700;
        }
        int left = 0, right = 0;
        for (const Pt& p : take_points()) {
            if (p.x < x1 - 3) ++left;
            if (p.x > x2 + 3) ++right;
        }
        EXPECT_EQ(left > 0, c.left) << left;
        EXPECT_EQ(right > 0, c.right) << right;
    }
}

// A hemisphere map draws the circle of radius half the smaller axis length
// round the centre of the axis area, and no axes.
TEST_F(MapAxes, HemisphereMapDrawsItsCircle) {
    plotlib::projct("ORTH");
    plotlib::grafmp(-90, 90, -90, 30, -90, 90, -90, 30);
    ASSERT_EQ(st().level, 2);
    const std::vector<Pt> drawn = take_points();
    ASSERT_GT(drawn.size(), 20u);
    double lo = 1e9, hi = 0;
    for (const Pt& p : drawn) {
        const double r = std::hypot(p.x - 1484, p.y - 1099);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_NEAR(lo, 700, 1.0);
    EXPECT_NEAR(hi, 700, 1.0);
}

// A thicker frame draws one circle per unit of thickness, outwards for a
// positive and inwards for a negative thickness; 0 draws none.
TEST_F(MapAxes, HemisphereFrameThickness) {
    struct Case {
        int thickness;
        std::vector<int> radii;
    } cases[] = {{2, {700, 701}}, {-3, {698, 699, 700}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thickness);
        plotlib::endgrf();
        axis().frameThickness = c.thickness;
        plotlib::projct("LAMB");
        plotlib::grafmp(-90, 90, -90, 30, -90, 90, -90, 30);
        ASSERT_EQ(st().level, 2);
        std::set<int> radii;
        for (const Pt& p : take_points())
            radii.insert(static_cast<int>(std::lround(std::hypot(p.x - 1484, p.y - 1099))));
        EXPECT_EQ(std::vector<int>(radii.begin(), radii.end()), c.radii);
    }
}

// On a conic map the meridians meet the bottom axis line along curves: a
// tick stands where the meridian crosses the line inside the axis, and a
// meridian that crosses it outside gets none.
TEST_F(MapAxes, ConicTicksWhereMeridiansCrossTheAxis) {
    plotlib::projct("CONF");
    plotlib::grafmp(-60, 60, -60, 30, 10, 60, 10, 10);
    ASSERT_EQ(st().level, 2);
    take_lines();
    take_texts();
    plotlib::xaxmap(-150, 150, -150, 30, "", 0, 1799);
    const std::vector<std::pair<int, int>> ticks = vertical_ticks(take_lines(), 1799);
    const std::vector<Text> labels = take_texts();
    // Where each meridian reaches row 1799, by bisection along it (its page
    // y grows monotonically southwards on a north cone).
    std::vector<int> expected;
    std::vector<std::string> expectedLabels;
    for (int k = 0; k <= 20; ++k) {
        const double lon = -150.0 + 15.0 * k;
        double north = 90.0, south = -89.0, px = 0, py = 0;
        plotlib::qqtrf2d(st(), lon, south, px, py);
        if (py < 1799) continue;
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (north + south);
            plotlib::qqtrf2d(st(), lon, mid, px, py);
            if (py > 1799) south = mid;
            else north = mid;
        }
        plotlib::qqtrf2d(st(), lon, 0.5 * (north + south), px, py);
        if (px >= 494 && px <= 2473) {
            expected.push_back(static_cast<int>(std::lround(px)));
            if (k % 2 == 0) expectedLabels.push_back(std::to_string(static_cast<int>(lon)) + ".0");
        }
    }
    ASSERT_GE(expected.size(), 3u);
    ASSERT_LT(expected.size(), 21u);  // some meridians leave the axis
    ASSERT_EQ(ticks.size(), expected.size());
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i].first, expected[i], 1) << i;
    // Labels at every other tick, the skipped meridians without one.
    std::vector<std::string> drawn;
    for (const Text& t : labels) drawn.push_back(t.text);
    EXPECT_EQ(drawn, expectedLabels);
}

TEST_F(MapAxes, FurtherAxesCheckLevelAndRanges) {
    {
        coretest::StdoutCapture out;
        plotlib::xaxmap(-180, 180, -180, 30, "", 0, 1000);
        EXPECT_NE(out.text().find("Warning 3: Incorrect level in xaxmap"), std::string::npos);
    }
    plotlib::projct("CYLI");
    plotlib::grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
    take_lines();
    {
        coretest::StdoutCapture out;
        plotlib::xaxmap(20, 10, 10, 5, "", 0, 1000);
        EXPECT_EQ(out.text(), " <<<< Warning 52: Hiddenline overflow in xaxmap!\n");
        EXPECT_TRUE(take_lines().empty());
    }
    {
        coretest::StdoutCapture out;
        plotlib::yaxmap(-90, 90, -90, 90, "", 1, 1500);
        EXPECT_EQ(out.text(), "");
        // 3 labels, 5 ticks left of column 1500 (flip 1), the axis line.
        const std::vector<std::pair<int, int>> ticks = horizontal_ticks(take_lines(), 1500);
        ASSERT_EQ(ticks.size(), 5u);
        EXPECT_EQ(ticks.front().second, -24);
        EXPECT_EQ(ticks[1].second, -16);
    }
}

// With the fitted X axis a projected map gets the axis length of its own
// width, centred where the axis area was; a map wider than the page keeps
// the axis and says so.
TEST_F(MapAxes, FittedXAxis) {
    plotlib::projct("MERC");
    axis().fitMapWidth = 1;
    plotlib::grafmp(-60, 60, -60, 30, -70, 70, -70, 35);
    ASSERT_EQ(st().level, 2);
    const double s = axis().yFactor;
    const double w = 120.0 * st().degToRad * s;
    EXPECT_EQ(axis().axisLength[0], static_cast<int>(w + 1.5));
    EXPECT_NEAR(axis().axisOriginX + axis().axisLength[0] / 2.0, 494 + 990, 1.0);
    EXPECT_EQ(axis().axisEndX, axis().axisOriginX + axis().axisLength[0] - 1);
    // The bottom axis line spans the new length.
    bool axisLine = false;
    for (const Segment& g : maptest::two_point_segments(take_lines()))
        if (same(g.y1, 1799) && same(g.y2, 1799) && same(g.x1, axis().axisOriginX) &&
            same(g.x2, axis().axisEndX))
            axisLine = true;
    EXPECT_TRUE(axisLine);
    plotlib::endgrf();
    axis().axisOriginX = 494;
    axis().axisLength[0] = 1980;
    std::string text;
    {
        coretest::StdoutCapture out;
        plotlib::grafmp(-180, 180, -180, 60, -60, 60, -60, 30);
        text = out.text();
    }
    EXPECT_EQ(text, " <<<< Warning 168: X-axis does not fit the page in grafmp!\n");
    EXPECT_EQ(axis().axisLength[0], 1980);
    EXPECT_EQ(axis().axisOriginX, 494);
}

TEST_F(MapAxes, RangesInTheWrongOrderKeepLevelOne) {
    coretest::StdoutCapture out;
    plotlib::grafmp(10, 0, 10, -2, 0, 60, 0, 10);
    EXPECT_EQ(out.text(), " <<<< Warning 52: Hiddenline overflow in grafmp!\n");
    EXPECT_EQ(st().level, 1);
}

// Scaling values that are not numbers are refused before anything is set.
TEST_F(MapAxes, NonFiniteScalingIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        double v[8] = {-180, 180, -180, 30, -90, 90, -90, 30};
        v[i] = i % 2 == 0 ? nan : inf;
        coretest::StdoutCapture out;
        plotlib::grafmp(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        EXPECT_EQ(out.text(), " <<<< Warning 2: Incorrect parameter in grafmp!\n");
        EXPECT_EQ(st().level, 1);
    }
}

// An axis that would get more ticks than plot units gets none (one warning
// for the axis system), but keeps its line; the axis system opens.
TEST_F(MapAxes, TooManyTicksAreRefusedOnce) {
    plotlib::projct("CYLI");
    coretest::StdoutCapture out;
    plotlib::grafmp(-180, 180, -180, 1e-10, -90, 90, -90, 30);
    EXPECT_EQ(out.text(), " <<<< Warning 2: Incorrect parameter in grafmp!\n");
    EXPECT_EQ(st().level, 2);
    const std::vector<maptest::Polyline> lines = take_lines();
    EXPECT_TRUE(vertical_ticks(lines, 1799).empty());
    EXPECT_EQ(horizontal_ticks(lines, 494).size(), 13u);
    bool axisLine = false;
    for (const Segment& s : maptest::two_point_segments(lines))
        if (same(s.y1, 1799) && same(s.y2, 1799) && same(s.x1, 494) && same(s.x2, 2473)) axisLine = true;
    EXPECT_TRUE(axisLine);
}

TEST_F(MapAxes, CrossingsOfMeridiansAndParallels) {
    plotlib::projct("MERC");
    plotlib::grafmp(-180, 180, -180, 30, -80, 80, -80, 20);
    struct Case {
        double lat;
        int found;
    } parallels[] = {{0.0, 1}, {-80.0, 1}, {80.0, 1}, {84.0, 0}, {-85.0, 0}};
    for (const Case& c : parallels) {
        SCOPED_TRACE(c.lat);
        int y = -7;
        EXPECT_EQ(plotlib::qqmapyat(st(), c.lat, 494, y), c.found);
        if (c.found == 1) {
            double px = 0, py = 0;
            plotlib::qqtrf2d(st(), -180.0, c.lat, px, py);
            EXPECT_EQ(y, static_cast<int>(std::lround(py)));
        } else {
            EXPECT_EQ(y, -7);
        }
    }
    int x = -7;
    EXPECT_EQ(plotlib::qqmapxat(st(), 0.0, 1799, x), 1);
    EXPECT_EQ(x, 494 + 990);
    EXPECT_EQ(plotlib::qqmapxat(st(), 200.0, 1799, x), 0);
}

class MapPage : public coretest::PlotSession {};

// Four maps on one raster page, each in its own quarter: the projected
// outlines and axes reach the pixels. With KAVRO_PICTURE_DIR set the page
// is also written there as "maps.png" for a look.
TEST_F(MapPage, FourMapsOnOnePage) {
    plotlib::metafl("VIRT");
    plotlib::setpag("DA4L");
    plotlib::grvini();
    plotlib::errmod("PROT", "OFF");
    plotlib::LibraryState& s = *plotlib::qqthrst();
    ASSERT_EQ(s.level, 1);
    plotlib::DriverState& ds = plotlib::ensureDriverState(s);
    const double k = s.deviceScale;
    // Whether a pixel within one of the page point (x, y) differs from the
    // black page.
    auto lit = [&](double x, double y) {
        const int cx = static_cast<int>(x * k + 0.5), cy = static_cast<int>(y * k + 0.5);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = cx + dx, py = cy + dy;
                if (px < 0 || py < 0 || px >= ds.pixelWidth || py >= ds.pixelHeight) continue;
                const uint8_t* row = plotlib::pageRow(ds, py);
                if (ds.alphaRgba ? (row[4 * px] | row[4 * px + 1] | row[4 * px + 2]) != 0 : row[px] != 0)
                    return true;
            }
        return false;
    };
    struct Map {
        const char* projection;
        int x0, y0;
        double v[8];
        double lon, lat;  // a point of the outline or an axis line
    } maps[] = {
        {"AITO", 150, 950, {-180, 180, -180, 60, -90, 90, -90, 30}, -180, 0},
        {"CONF", 1600, 950, {-40, 40, -40, 20, 20, 70, 20, 10}, 0, 20},
        {"ORTH", 150, 2000, {-180, 180, -180, 30, -90, 90, -90, 30}, 0, 0},
        {"MERC", 1600, 2000, {-180, 180, -180, 60, -70, 70, -70, 35}, 0, -70},
    };
    for (const Map& m : maps) {
        SCOPED_TRACE(m.projection);
        plotlib::LibraryState::AxisSystem& a = s.axis;
        a.axisOriginX = m.x0;
        a.axisOriginY = m.y0;
        a.axisLength[0] = 1200;
        a.axisLength[1] = 700;
        plotlib::projct(m.projection);
        plotlib::grafmp(m.v[0], m.v[1], m.v[2], m.v[3], m.v[4], m.v[5], m.v[6], m.v[7]);
        ASSERT_EQ(s.level, 2);
        // A graticule line and a diagonal across the map.
        const double q = (m.v[5] - m.v[4]) / 4;
        const double lons[2] = {m.v[0] / 2, m.v[1] / 2}, lats[2] = {m.v[4] + q, m.v[5] - q};
        plotlib::curvmp(lons, lats, 2);
        double px = 0, py = 0;
        plotlib::qqtrf2d(s, m.lon, m.lat, px, py);
        plotlib::qqflush(s);
        EXPECT_TRUE(lit(px, py)) << px << " " << py;
        // Far from every map: the page stays dark.
        EXPECT_FALSE(lit(1500, 30));
        plotlib::endgrf();
    }
    if (const char* dir = std::getenv("KAVRO_PICTURE_DIR")) plotlib::rpng((std::string(dir) + "/maps.png").c_str());
}

}  // namespace

}  // namespace map_axes_test
