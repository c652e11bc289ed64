#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/raster/wide_lines.h"
#include "tests/plotlib/raster/page_fixture.h"

namespace wide_lines_test {

namespace {

using plotlib::DriverState;
using PixelSet = std::set<std::pair<int, int>>;

class WideLinesTest : public rastertest::PageTest {
protected:
    void SetUp() override {
        open(120, 100, 0);
        ds().pageIndex = 7;
    }
    PixelSet pixels() {
        const auto v = drawnPixels();
        return PixelSet(v.begin(), v.end());
    }
    void clear() { plotlib::fillPageBackground(ds()); }
    void line(std::vector<int> xs, std::vector<int> ys, int width, int cap, int join) {
        ds().penWidth = width;
        ds().lineCap = cap;
        ds().lineJoin = join;
        plotlib::qqvpline(ds(), xs.data(), ys.data(), static_cast<int>(xs.size()));
    }
    PixelSet drawLine(std::vector<int> xs, std::vector<int> ys, int width, int cap, int join) {
        clear();
        line(std::move(xs), std::move(ys), width, cap, join);
        return pixels();
    }
    int fill(std::vector<double> xs, std::vector<double> ys) {
        int overflow = -1;
        plotlib::qqvfill(ds(), xs.data(), ys.data(), static_cast<int>(xs.size()), overflow);
        return overflow;
    }
    // Columns drawn on row y, as one sorted list.
    std::vector<int> row(int y) {
        std::vector<int> out;
        for (int x = 0; x < ds().pixelWidth; ++x)
            if (drawn(x, y)) out.push_back(x);
        return out;
    }
};

PixelSet rectangle(int x1, int y1, int x2, int y2) {
    PixelSet s;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) s.emplace(x, y);
    return s;
}

PixelSet unite(PixelSet a, const PixelSet& b) {
    a.insert(b.begin(), b.end());
    return a;
}

TEST_F(WideLinesTest, HorizontalButtLineIsItsQuadrilateral) {
    // Corners (10, 47), (60, 47), (60, 53), (10, 53): no edge crosses row 47.
    EXPECT_EQ(drawLine({10, 60}, {50, 50}, 6, 0, 2), rectangle(10, 48, 60, 53));
}

TEST_F(WideLinesTest, CapsOfAHorizontalLine) {
    struct Case {
        int cap;
        int leftmostOnRow50, rightmostOnRow50;
        std::vector<int> row47;  // the top row only the round caps reach
    };
    const Case cases[] = {
        {0, 10, 60, {}},
        {2, 7, 63, {}},       // square: 3 pixels beyond both ends
        {1, 7, 63, {10, 60}}, // round: discs of radius 3, their top pixel at x = 10 and 60
        {5, 10, 60, {}},      // unknown cap: nothing beyond the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        drawLine({10, 60}, {50, 50}, 6, c.cap, 2);
        const std::vector<int> r50 = row(50);
        ASSERT_FALSE(r50.empty());
        EXPECT_EQ(r50.front(), c.leftmostOnRow50);
        EXPECT_EQ(r50.back(), c.rightmostOnRow50);
        EXPECT_EQ(r50.size(), static_cast<size_t>(c.rightmostOnRow50 - c.leftmostOnRow50 + 1));
        EXPECT_EQ(row(47), c.row47);
        EXPECT_TRUE(row(46).empty());
    }
    // The round cap is exactly the quadrilateral plus the two discs.
    clear();
    plotlib::qqvdisc(ds(), 10, 50, 3, 0);
    plotlib::qqvdisc(ds(), 60, 50, 3, 0);
    const PixelSet discs = pixels();
    EXPECT_EQ(drawLine({10, 60}, {50, 50}, 6, 1, 2), unite(rectangle(10, 48, 60, 53), discs));
}

TEST_F(WideLinesTest, VerticalTwoPointLineGetsSquareCapsAlongTheLine) {
    for (const auto& ends : {std::pair{10, 40}, std::pair{40, 10}}) {
        SCOPED_TRACE(ends.first);
        const PixelSet butt = drawLine({30, 30}, {ends.first, ends.second}, 6, 0, 2);
        const PixelSet square = drawLine({30, 30}, {ends.first, ends.second}, 6, 2, 2);
        int top = 1000, bottom = -1, buttTop = 1000, buttBottom = -1;
        for (const auto& [x, y] : square) {
            EXPECT_GE(x, 27);
            EXPECT_LE(x, 33);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        for (const auto& p : butt) {
            buttTop = std::min(buttTop, p.second);
            buttBottom = std::max(buttBottom, p.second);
        }
        // The caps lengthen the line by hw = 3 at both ends, not sideways.
        EXPECT_LE(top, buttTop - 2);
        EXPECT_GE(bottom, buttBottom + 2);
        EXPECT_GE(top, 6);
        EXPECT_LE(bottom, 44);
        EXPECT_TRUE(square.count({30, 8}) && square.count({30, 42}));
    }
}

TEST_F(WideLinesTest, ClosedTriangleHasThreeMiterPatchesAndNoCaps) {
    const std::vector<int> xs = {20, 90, 40, 20}, ys = {20, 30, 80, 20};
    const PixelSet miter = drawLine(xs, ys, 8, 0, 0);
    const PixelSet bevel = drawLine(xs, ys, 8, 0, 2);
    // No caps on a closed polyline: every cap gives the same picture.
    EXPECT_EQ(drawLine(xs, ys, 8, 1, 0), miter);
    EXPECT_EQ(drawLine(xs, ys, 8, 2, 0), miter);
    // Every bevel pixel is in the miter picture, and each of the three
    // vertices has miter pixels beyond the bevel.
    for (const auto& p : bevel) EXPECT_TRUE(miter.count(p)) << p.first << "," << p.second;
    int verticesWithPatch = 0;
    for (int v = 0; v < 3; ++v) {
        bool found = false;
        for (const auto& p : miter) {
            if (bevel.count(p)) continue;
            const double d = std::hypot(p.first - xs[v], p.second - ys[v]);
            if (d < 20) found = true;
        }
        verticesWithPatch += found;
    }
    EXPECT_EQ(verticesWithPatch, 3);
}

TEST_F(WideLinesTest, CollinearSegmentsGetNoMiterPatchAndFlatBevels) {
    // The two segments drawn alone, butt-ended.
    PixelSet alone = drawLine({10, 40}, {50, 50}, 6, 0, 2);
    alone = unite(alone, drawLine({40, 90}, {50, 50}, 6, 0, 2));
    for (int join : {0, 2}) {
        SCOPED_TRACE(join);
        EXPECT_EQ(drawLine({10, 40, 90}, {50, 50, 50}, 6, 0, join), alone);
    }
    double ix = 0, iy = 0;
    EXPECT_EQ(plotlib::qqlnisec(10, 47, 40, 47, 40, 47, 90, 47, ix, iy), 0);
}

TEST_F(WideLinesTest, RoundJoinsAreDiscsAtInnerVertices) {
    PixelSet expected = drawLine({10, 50}, {20, 60}, 6, 0, 2);
    expected = unite(expected, drawLine({50, 90}, {60, 20}, 6, 0, 2));
    clear();
    plotlib::qqvdisc(ds(), 50, 60, 3, 0);
    expected = unite(expected, pixels());
    EXPECT_EQ(drawLine({10, 50, 90}, {20, 60, 20}, 6, 0, 1), expected);
}

TEST_F(WideLinesTest, DiscOnTheTopClipRowStillGetsItsLowerHalf) {
    ds().clipY1 = 20;
    clear();
    plotlib::qqvdisc(ds(), 30, 20, 3, 0);
    for (int y = 17; y < 20; ++y) EXPECT_TRUE(row(y).empty()) << y;
    EXPECT_EQ(row(20), (std::vector<int>{27, 28, 29, 30, 31, 32, 33}));
    EXPECT_EQ(row(23), (std::vector<int>{30}));
    // Half discs stop at the centre row.
    ds().clipY1 = 0;
    clear();
    plotlib::qqvdisc(ds(), 30, 20, 3, 1);
    EXPECT_EQ(row(17), (std::vector<int>{30}));
    EXPECT_FALSE(row(20).empty());
    EXPECT_TRUE(row(21).empty());
}

TEST_F(WideLinesTest, VerticesOnARowBelongToTheEdgesWhoseLowerEndTheyAre) {
    struct Case {
        const char* name;
        std::vector<double> xs, ys;
        int y;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {"top vertex", {10, 20, 0}, {10, 20, 20}, 10, {}},
        {"side vertices", {10, 20, 10, 0}, {0, 10, 20, 10}, 10, [] {
             std::vector<int> v;
             for (int x = 0; x <= 20; ++x) v.push_back(x);
             return v;
         }()},
        {"bottom vertex", {0, 20, 10}, {10, 10, 20}, 20, {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        EXPECT_EQ(fill(c.xs, c.ys), 0);
        EXPECT_EQ(row(c.y), c.columns);
    }
}

TEST_F(WideLinesTest, MoreThan99CrossingsFillTheFirst99AndReportOverflow) {
    // A comb: 60 teeth of 1 pixel with gaps, each tooth crossing row 50 twice
    // (120 crossings). The first 99 pair up as 49 teeth.
    std::vector<double> xs, ys;
    for (int t = 0; t < 60; ++t) {
        xs.insert(xs.end(), {1.0 + 2 * t, 1.0 + 2 * t});
        ys.insert(ys.end(), {90.0, 10.0});
        xs.insert(xs.end(), {1.0 + 2 * t, 1.0 + 2 * t});
        ys.insert(ys.end(), {10.0, 90.0});
    }
    // Teeth are thin vertical slivers: x, then x again a hair to the right.
    for (size_t i = 0; i < xs.size(); i += 4) {
        xs[i + 2] += 0.2;
        xs[i + 3] += 0.2;
    }
    xs.push_back(119);
    ys.push_back(95);
    xs.push_back(1);
    ys.push_back(95);
    clear();
    EXPECT_EQ(fill(xs, ys), 1);
    const std::vector<int> r = row(50);
    // 49 pairs of one pixel each: x = 1, 3, ..., 97.
    ASSERT_EQ(r.size(), 49u);
    EXPECT_EQ(r.front(), 1);
    EXPECT_EQ(r.back(), 97);
    // A row with few crossings reports none.
    clear();
    EXPECT_EQ(fill({10, 50, 50, 10}, {10, 10, 20, 20}), 0);
}

// The scan conversion as plainly stated: every edge on every row, the first
// 99 crossings in edge order, sorted, paired, clamped to the clip rectangle.
PixelSet plainFill(const std::vector<double>& xs, const std::vector<double>& ys, int x1, int y1, int x2,
                   int y2, int& overflow) {
    PixelSet out;
    overflow = 0;
    const int n = static_cast<int>(xs.size());
    double ymin = 1e300, ymax = -1e300;
    for (double y : ys) {
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    for (int y = std::max(static_cast<int>(ymin + 0.5), y1); y <= std::min(static_cast<int>(ymax + 0.5), y2); ++y) {
        std::vector<int> cross;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const double yi = ys[i], yj = ys[j], yd = y;
            if (!((yi < yd && yd <= yj) || (yj < yd && yd <= yi))) continue;
            const double x = std::fabs(yi - yj) < 0.01 ? xs[i] : xs[i] + (xs[j] - xs[i]) * (yd - yi) / (yj - yi);
            if (cross.size() == 99) {
                overflow = 1;
                continue;
            }
            cross.push_back(static_cast<int>(x + 0.5));
        }
        std::sort(cross.begin(), cross.end());
        for (size_t k = 0; k + 1 < cross.size(); k += 2) {
            if (cross[k + 1] < x1 || cross[k] > x2) continue;
            for (int x = std::max(cross[k], x1); x <= std::min(cross[k + 1], x2); ++x) out.emplace(x, y);
        }
    }
    return out;
}

TEST_F(WideLinesTest, FillGivesThePixelsOfThePlainScan) {
    // Random polygons of up to 3000 vertices: many crossings per row, rows
    // beyond 99 crossings, bands with more edges than are gathered at once,
    // vertices on rows and horizontal edges.
    std::srand(12345);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int n = round < 10 ? 3 + round : (round < 30 ? 50 + 37 * round : 3000);
        std::vector<double> xs(n), ys(n);
        for (int i = 0; i < n; ++i) {
            xs[i] = std::rand() % 1400 / 10.0 - 10;
            ys[i] = round % 3 == 0 ? std::rand() % 110 - 5 : std::rand() % 1100 / 10.0 - 5;
        }
        ds().clipX1 = round % 4;
        ds().clipY1 = round % 5;
        ds().clipX2 = 119 - round % 7;
        ds().clipY2 = 99 - round % 3;
        clear();
        const int overflow = fill(xs, ys);
        int expectedOverflow = 0;
        EXPECT_EQ(pixels(), plainFill(xs, ys, ds().clipX1, ds().clipY1, ds().clipX2, ds().clipY2, expectedOverflow));
        EXPECT_EQ(overflow, expectedOverflow);
    }
}

TEST_F(WideLinesTest, LineIntersections) {
    struct Case {
        double x1, y1, x2, y2, x3, y3, x4, y4;
        int result;
        double ix, iy;
    };
    const Case cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, 1, 5, 5},           // crossing diagonals
        {0, 0, 10, 0, 0, 5, 10, 5.005, 0, 0, 0},         // slopes differ by 0.0005: parallel
        {0, 0, 10, 0, 0, 5, 10, 5.02, 1, -2500, 0},      // slopes differ by 0.002
        {3, 0, 3, 10, 0, 1, 10, 21, 1, 3, 7},            // first vertical
        {0, 1, 10, 21, 3, 0, 3, 10, 1, 3, 7},            // second vertical
        {3, 0, 3, 10, 5, 0, 5, 10, 0, 0, 0},             // both vertical
    };
    for (const Case& c : cases) {
        double ix = 0, iy = 0;
        EXPECT_EQ(plotlib::qqlnisec(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, ix, iy), c.result);
        if (c.result == 1) {
            EXPECT_NEAR(ix, c.ix, 1e-6);
            EXPECT_NEAR(iy, c.iy, 1e-6);
        }
    }
}

TEST_F(WideLinesTest, PolygonsAreAlwaysClippedToTheClipRectangle) {
    for (bool clipSaved : {false, true}) {
        ds().clipSaved = clipSaved;
        ds().clipX1 = 20;
        ds().clipY1 = 30;
        ds().clipX2 = 70;
        ds().clipY2 = 60;
        clear();
        fill({0, 119, 119, 0}, {0, 0, 99, 99});
        EXPECT_EQ(pixels(), rectangle(20, 30, 70, 60));
    }
}

TEST_F(WideLinesTest, HugeAndNotANumberCoordinatesStayInsideThePage) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A clip rectangle larger than the page is cut to the page.
    ds().clipX1 = -1000;
    ds().clipY1 = -1000;
    ds().clipX2 = 100000;
    ds().clipY2 = 100000;
    fill({-1e300, 1e300, 1e300, -1e300}, {-1e300, -1e300, 1e300, 1e300});
    EXPECT_EQ(pixels(), rectangle(0, 0, 119, 99));

    struct Case {
        std::vector<double> xs, ys;
    };
    const Case cases[] = {
        {{nan, nan, nan}, {nan, nan, nan}},
        {{10, nan, 50}, {10, 40, nan}},
        {{inf, -inf, 10}, {10, 20, inf}},
        {{1e19, -1e19, 5}, {-1e19, 3e18, 1e19}},
        {{10, 20}, {10, 20}},
    };
    for (const Case& c : cases) {
        clear();
        fill(c.xs, c.ys);  // no crash, nothing outside the page (sanitizers)
    }
    // Wide lines of every width at the int limits.
    for (int w : {4, 9, 1 << 20, std::numeric_limits<int>::max()}) {
        ds().penWidth = w;
        for (int cap = 0; cap < 3; ++cap) {
            for (int join = 0; join < 3; ++join) {
                ds().lineCap = cap;
                ds().lineJoin = join;
                const int xs[] = {std::numeric_limits<int>::min(), 50, std::numeric_limits<int>::max(), 3};
                const int ys[] = {0, std::numeric_limits<int>::max(), -7, std::numeric_limits<int>::min()};
                plotlib::qqvwide(ds(), xs, ys, 4);
            }
        }
    }
}

TEST_F(WideLinesTest, HugeDiscDrawsOnlyItsVisibleRows) {
    // The top of a disc of radius 10^9 reaches row 10 of the page.
    const auto start = std::chrono::steady_clock::now();
    plotlib::qqvdisc(ds(), 50, 1000000010, 1000000000, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    for (int y = 0; y < 10; ++y) EXPECT_TRUE(row(y).empty()) << y;
    EXPECT_EQ(row(10), (std::vector<int>{50}));
    for (int y = 12; y < 100; ++y) EXPECT_EQ(row(y).size(), 120u) << y;
}

// The picture of every cap and join, for the eye: written as PGM into the
// directory named by KAVRO_RASTER_PICTURES when that is set.
TEST_F(WideLinesTest, EveryCapAndJoinPicture) {
    int width = 360, height = 300, status = -1;
    plotlib::qqvopen(state(), 2969, 2099, width, height, 1, 0, 0, status);
    ASSERT_EQ(status, 0);
    ds().pageIndex = 255;
    size_t before = 0;
    for (int cap = 0; cap < 3; ++cap) {
        size_t previousJoin = 0;
        for (int join = 0; join < 3; ++join) {
            const int ox = 20 + 115 * join, oy = 20 + 95 * cap;
            line({ox, ox + 40, ox + 80, ox + 30}, {oy + 60, oy, oy + 60, oy + 70}, 12, cap, join);
            const size_t now = drawnPixels().size();
            const size_t figure = now - before;
            before = now;
            // Miter joins cover the most, bevel joins the least.
            if (join > 0) {
                EXPECT_LT(figure, previousJoin);
            }
            previousJoin = figure;
        }
    }
    if (const char* dir = std::getenv("KAVRO_RASTER_PICTURES")) {
        EXPECT_TRUE(writeNetpbm(std::string(dir) + "/wide_lines.pgm"));
    }
}

}  // namespace

}  // namespace wide_lines_test
