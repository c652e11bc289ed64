/*
 * Checks the raster line drawer on a 64 x 48 page: the point buffer fed by qqvline, polylines
 * through qqvpline, clipped and wide segments, horizontal and vertical spans, one-point polylines
 * and smoothed lines on RGBA pages. Thin paths are compared pixel for pixel with referenceWalk, an
 * independent Bresenham walk in 64-bit integers, cut to a rectangle by insideBox. LineTest opens
 * and clears an indexed page before each test, and cases sharing a page erase it first.
 * SmoothLineTest opens its own pages.
 */
#include "plotlib/raster/line_rasteriser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "plotlib/raster/raster_page.h"
#include "plotlib/raster/wide_lines.h"
#include "tests/plotlib/raster/page_fixture.h"

namespace line_rasteriser_test {

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;
using rastertest::Rgba;

// The Bresenham walk of the thin path on an unbounded canvas, step by step
// as it is defined: from the first point to the second, y major when
// dy >= dx, the error starting at -(major / 2).
std::vector<std::pair<int64_t, int64_t>> referenceWalk(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // 64-bit differences hold spans up to INT_MAX - INT_MIN, which would overflow int.
    const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const bool yMajor = dy >= dx;
    const int64_t major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
    // For (0,0)-(10,3), the major is 10, the minor is 3 and the error starts at -5. It reaches 1
    // on the second step, so the walk goes (0,0), (1,0), (2,1) and ends with 11 pixels, one per
    // column.
    int64_t x = x0, y = y0, error = -(major / 2);
    std::vector<std::pair<int64_t, int64_t>> out;
    // major + 1 steps include both end points.
    for (int64_t i = 0; i <= major; ++i) {
        out.emplace_back(x, y);
        error += minor;
        if (yMajor) y += sy; else x += sx;
        // The minor step needs a strictly positive error, so an error of exactly 0 stays on the
        // same minor line.
        if (error >= 1) {
            error -= major;
            if (yMajor) x += sx; else y += sy;
        }
    }
    return out;
}

// The bounds are inclusive. Only points inside the box are narrowed to int, so their values fit.
PixelSet insideBox(const std::vector<std::pair<int64_t, int64_t>>& pixels, int x1, int y1, int x2, int y2) {
    PixelSet out;
    for (auto [x, y] : pixels)
        if (x >= x1 && x <= x2 && y >= y1 && y <= y2) out.emplace(static_cast<int>(x), static_cast<int>(y));
    return out;
}

class LineTest : public rastertest::PageTest {
protected:
    void SetUp() override {
        open(64, 48, 0);
        loadTestTable();
        plotlib::qqvclr(state(), 1);
    }
    // A set makes the comparison independent of drawing order and of duplicates.
    PixelSet pagePixels() {
        const auto v = drawnPixels();
        return PixelSet(v.begin(), v.end());
    }
    // Draws one segment straight through qqvpline, without using the point buffer.
    void segment(int x0, int y0, int x1, int y1) {
        const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
        plotlib::qqvpline(ds(), xs, ys, 2);
    }
};

TEST_F(LineTest, PointBufferMovesDrawsAndFlushes) {
    struct Step {
        int x, y, op;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        PixelSet expected;
    };
    // In each step, op 3 moves, op 2 draws, and any other op, such as 999, ends the polyline
    // without adding its point.
    const Case cases[] = {
        {"move then draw to the same point: one dot", {{3, 4, 3}, {3, 4, 2}}, {{3, 4}}},
        {"a lone move draws nothing", {{3, 4, 3}}, {}},
        {"two moves draw nothing", {{3, 4, 3}, {9, 9, 3}}, {}},
        {"a draw into an empty buffer draws nothing", {{3, 4, 2}}, {}},
        {"move, draw, draw", {{1, 1, 3}, {4, 1, 2}, {4, 3, 2}}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}},
        {"repeated points are not stored twice", {{1, 1, 3}, {3, 1, 2}, {3, 1, 2}}, {{1, 1}, {2, 1}, {3, 1}}},
        {"final flush op ends the polyline", {{1, 1, 3}, {2, 1, 2}, {40, 40, 999}}, {{1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        // Resetting rasterCount as well keeps a point left pending by the previous case from
        // joining this one.
        plotlib::qqverase(state());
        ds().rasterCount = 0;
        for (const Step& s : c.steps) plotlib::qqvline(state(), s.x, s.y, s.op);
        plotlib::qqvflush(ds());
        EXPECT_EQ(pagePixels(), c.expected) << c.what;
        // After a flush the buffer holds its last point, pending.
        if (ds().rasterCount > 0) {
            EXPECT_EQ(ds().rasterCount, 1) << c.what;
            EXPECT_TRUE(ds().rasterPending) << c.what;
        }
    }
}

// The buffer holds 100 points. When it fills, it is drawn and restarted from its last point, so
// the polyline continues without a gap. The buffered result must equal drawing all 151 points in
// one qqvpline call.
TEST_F(LineTest, FullBufferContinuesWithItsLastPoint) {
    // A zigzag of 151 points: a move and 150 draws.
    std::vector<int> xs, ys;
    for (int i = 0; i <= 150; ++i) {
        // The modulo keeps every point inside 2..60 by 2..44, well within the page.
        xs.push_back(2 + (i * 7) % 59);
        ys.push_back(2 + (i * 13) % 43);
    }
    plotlib::qqvline(state(), xs[0], ys[0], 3);
    for (int i = 1; i <= 150; ++i) {
        plotlib::qqvline(state(), xs[i], ys[i], 2);
        if (i == 99) {
            // The 100th point filled the buffer: drawn, kept as the start.
            EXPECT_EQ(ds().rasterCount, 1);
            EXPECT_TRUE(ds().rasterPending);
            EXPECT_EQ(ds().rasterX[0], xs[99]);
            EXPECT_EQ(ds().rasterY[0], ys[99]);
        }
    }
    // Points 99 to 150 remain after the restart, which makes 52.
    EXPECT_EQ(ds().rasterCount, 52);
    plotlib::qqvflush(ds());
    const PixelSet buffered = pagePixels();
    plotlib::qqverase(state());
    plotlib::qqvpline(ds(), xs.data(), ys.data(), static_cast<int>(xs.size()));
    EXPECT_EQ(buffered, pagePixels());
}

// Each segment must give exactly the reference walk cut to the page. Ends far outside must not
// shift the visible pixels, and a segment wholly outside must draw nothing.
TEST_F(LineTest, ThinSegmentsWithoutClipping) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"(0,0)-(10,3): one pixel per x", 0, 0, 10, 3},
        {"steep", 5, 5, 6, 40},
        {"45 degrees is y-major", 3, 3, 20, 20},
        {"backwards", 63, 0, 0, 47},
        {"whole diagonal", 0, 0, 63, 47},
        {"leaves the page at both ends", -50, -20, 100, 70},
        {"starts outside", 70, 10, -30, 40},
        {"crosses vertically", 10, -100, 20, 200},
        {"far outside, crossing", -5000, -3000, 5000, 3001},
        {"wholly outside", -10, -10, -1, -50},
        {"2:1 over four million pixels", -2000000, -1000000, 2000000, 1000001},
    };
    for (const Case& c : cases) {
        plotlib::qqverase(state());
        segment(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(pagePixels(), insideBox(referenceWalk(c.x0, c.y0, c.x1, c.y1), 0, 0, 63, 47)) << c.what;
    }
    plotlib::qqverase(state());
    segment(0, 0, 10, 3);
    const PixelSet p = pagePixels();
    // The x-major case sets one pixel in each of its 11 columns.
    EXPECT_EQ(p.size(), 11u);
    std::set<int> columns;
    for (auto [x, y] : p) columns.insert(x);
    EXPECT_EQ(columns.size(), 11u);
}

// Endpoints at the int limits must not overflow, loop for ever or write outside the page. When
// expected is given, the visible pixels must also match it. The full-range diagonal shows as (k,k)
// for k 0..47, limited by the 48 rows. The clipped diagonal shows only for k 10..30.
TEST_F(LineTest, ExtremeCoordinatesNeitherHangNorWriteOutside) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        bool clip;
        int width;
        bool rgbaSmooth;
        PixelSet expected;  // empty: only the absence of faults is checked
    };
    PixelSet diagonal;
    for (int k = 0; k < 48; ++k) diagonal.emplace(k, k);
    PixelSet clippedDiagonal;
    for (int k = 10; k <= 30; ++k) clippedDiagonal.emplace(k, k);
    const Case cases[] = {
        {"thin: the int range's diagonal", INT_MIN, INT_MIN, INT_MAX, INT_MAX, false, 1, false, diagonal},
        {"thin: backwards", INT_MAX, INT_MAX, INT_MIN, INT_MIN, false, 1, false, diagonal},
        {"thin: a billion each way", -1000000000, -1000000000, 1000000000, 1000000000, false, 1, false, diagonal},
        {"clipped: the int range's diagonal", INT_MIN, INT_MIN, INT_MAX, INT_MAX, true, 1, false, clippedDiagonal},
        {"clipped width 3", INT_MIN, 0, INT_MAX, 47, true, 3, false, {}},
        {"thin horizontal across the int range", INT_MIN, 5, INT_MAX, 5, false, 1, false, {}},
        {"thin vertical across the int range", 5, INT_MAX, 5, INT_MIN, false, 1, false, {}},
        {"width 2, steep, far outside", INT_MIN, INT_MIN, -5, INT_MAX, false, 2, false, {}},
        {"smooth over the int range", INT_MIN, -7, INT_MAX, 30, false, 1, true, {}},
        {"smooth steep over the int range", -3, INT_MIN, 50, INT_MAX, true, 1, true, {}},
        {"smooth 45 degrees", INT_MIN, INT_MIN, INT_MAX, INT_MAX, false, 1, true, diagonal},
    };
    for (const Case& c : cases) {
        // Smoothing only takes effect on an RGBA page, so these cases reopen one.
        if (c.rgbaSmooth) {
            open(64, 48, 1);
            loadTestTable();
            plotlib::qqvclr(state(), 1);
        } else {
            plotlib::qqverase(state());
        }
        ds().smoothLines = c.rgbaSmooth;
        ds().penWidth = c.width;
        ds().clipSaved = c.clip;
        if (c.clip) {
            ds().clipX1 = 10;
            ds().clipY1 = 5;
            ds().clipX2 = 30;
            ds().clipY2 = 40;
        }
        segment(c.x0, c.y0, c.x1, c.y1);
        const PixelSet p = pagePixels();
        if (!c.expected.empty()) {
            EXPECT_EQ(p, c.expected) << c.what;
        }
        for (auto [x, y] : p) {
            if (c.clip) {
                EXPECT_TRUE(x >= 10 && x <= 30 && y >= 5 && y <= 40) << c.what << " " << x << "," << y;
            }
        }
        // Restores the clip rectangle to the page so that it cannot narrow later cases.
        ds().clipX1 = 0;
        ds().clipY1 = 0;
        ds().clipX2 = 63;
        ds().clipY2 = 47;
    }
}

// The clip rectangle is larger than the page on every side, so only the page bounds can stop the
// width-3 segments and the width-9 dot at the corner.
TEST_F(LineTest, ClipRectangleLargerThanThePageStillStopsAtThePage) {
    ds().clipSaved = true;
    ds().clipX1 = -100;
    ds().clipY1 = -100;
    ds().clipX2 = 1000;
    ds().clipY2 = 1000;
    ds().penWidth = 3;
    segment(-50, 20, 200, 30);
    segment(-5, -5, 70, 60);
    segment(0, 47, 63, 47);
    segment(63, -10, 63, 100);
    const int xs[1] = {63}, ys[1] = {47};
    ds().penWidth = 9;
    plotlib::qqvpline(ds(), xs, ys, 1);
    // Every write landed inside the page (the sanitizer build checks the
    // memory); the lines are there.
    EXPECT_TRUE(drawn(0, 22));  // y = 20 + ceil((50 * 10 - 125) / 250)
    EXPECT_TRUE(drawn(63, 47));
    EXPECT_TRUE(drawn(63, 0));
}

// Width 2 adds the line on the + side of the minor axis, and width 3 adds one on each side. Each
// segment from 10 to 20 covers 11 positions per row or column.
TEST_F(LineTest, WidthTwoAndThree) {
    struct Case {
        const char* what;
        int width;
        int x0, y0, x1, y1;
        std::set<int> rows;     // rows holding pixels (horizontal cases)
        std::set<int> columns;  // columns holding pixels (vertical cases)
    };
    const Case cases[] = {
        {"width 2 horizontal: rows 10 and 11", 2, 10, 10, 20, 10, {10, 11}, {}},
        {"width 3 horizontal: rows 9, 10 and 11", 3, 10, 10, 20, 10, {9, 10, 11}, {}},
        {"width 2 vertical: columns 10 and 11", 2, 10, 10, 10, 20, {}, {10, 11}},
        {"width 3 vertical", 3, 10, 10, 10, 20, {}, {9, 10, 11}},
    };
    for (const Case& c : cases) {
        plotlib::qqverase(state());
        ds().penWidth = c.width;
        segment(c.x0, c.y0, c.x1, c.y1);
        const PixelSet p = pagePixels();
        std::set<int> rows, columns;
        for (auto [x, y] : p) {
            rows.insert(y);
            columns.insert(x);
        }
        if (!c.rows.empty()) {
            EXPECT_EQ(rows, c.rows) << c.what;
            EXPECT_EQ(p.size(), 11u * c.rows.size()) << c.what;
        } else {
            EXPECT_EQ(columns, c.columns) << c.what;
            EXPECT_EQ(p.size(), 11u * c.columns.size()) << c.what;
        }
    }
    // A sloped width-2 segment adds the pixel on the + side of the minor axis.
    plotlib::qqverase(state());
    ds().penWidth = 2;
    segment(10, 10, 20, 13);
    PixelSet expected;
    for (auto [x, y] : insideBox(referenceWalk(10, 10, 20, 13), 0, 0, 63, 47)) {
        expected.emplace(x, y);
        expected.emplace(x, y + 1);
    }
    EXPECT_EQ(pagePixels(), expected);
    // Width 3 steep: one pixel on each side in x.
    plotlib::qqverase(state());
    ds().penWidth = 3;
    segment(30, 5, 33, 25);
    expected.clear();
    for (auto [x, y] : insideBox(referenceWalk(30, 5, 33, 25), 0, 0, 63, 47)) {
        expected.emplace(x - 1, y);
        expected.emplace(x, y);
        expected.emplace(x + 1, y);
    }
    EXPECT_EQ(pagePixels(), expected);
}

// The side pixels of a width-3 line are dropped where they fall outside the clip rectangle, and
// kept where they fall inside it.
TEST_F(LineTest, WidthThreeAtTheClipBorder) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        Pixel skipped, kept;
    };
    // Clip rectangle 5..40 x 5..30.
    const Case cases[] = {
        {"bottom clip row, horizontal", 10, 30, 20, 30, {15, 31}, {15, 29}},
        {"top clip row, horizontal", 10, 5, 20, 5, {15, 4}, {15, 6}},
        {"right clip column, vertical", 40, 10, 40, 20, {41, 15}, {39, 15}},
        {"bottom clip row, sloped", 10, 30, 30, 29, {12, 31}, {12, 29}},
    };
    for (const Case& c : cases) {
        plotlib::qqverase(state());
        ds().penWidth = 3;
        ds().clipSaved = true;
        ds().clipX1 = 5;
        ds().clipY1 = 5;
        ds().clipX2 = 40;
        ds().clipY2 = 30;
        segment(c.x0, c.y0, c.x1, c.y1);
        EXPECT_FALSE(drawn(c.skipped.first, c.skipped.second)) << c.what;
        EXPECT_TRUE(drawn(c.kept.first, c.kept.second)) << c.what;
        for (auto [x, y] : pagePixels()) EXPECT_TRUE(x >= 5 && x <= 40 && y >= 5 && y <= 30) << c.what;
    }
}

TEST_F(LineTest, ClippedThinPathMatchesTheWalkInsideTheClipRectangle) {
    const struct {
        int x0, y0, x1, y1;
    } cases[] = {{0, 0, 63, 47}, {63, 0, 0, 47}, {-40, 3, 90, 44}, {12, -30, 14, 90}, {7, 7, 35, 8}};
    for (const auto& c : cases) {
        plotlib::qqverase(state());
        ds().clipSaved = true;
        ds().clipX1 = 8;
        ds().clipY1 = 6;
        ds().clipX2 = 50;
        ds().clipY2 = 40;
        segment(c.x0, c.y0, c.x1, c.y1);
        // The clipped path orders the ends by the major axis; the walk from
        // the lower end gives its pixels.
        const bool xMajor = std::abs(c.x1 - c.x0) > std::abs(c.y1 - c.y0);
        const bool swap = xMajor ? c.x0 > c.x1 : c.y0 > c.y1;
        const auto walk = swap ? referenceWalk(c.x1, c.y1, c.x0, c.y0) : referenceWalk(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(pagePixels(), insideBox(walk, 8, 6, 50, 40)) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

// qqvhspi takes x1, y, x2 and qqvvspi takes x, y1, y2, widened to penWidth about the given row or
// column. Width 5 about row 48 covers rows 46..50, of which 46 and 47 are on the page, giving 2 *
// 64 = 128 pixels. Width 3 at column 0 reaches columns 0 and 1, giving 96. A width of INT_MAX
// centred on INT_MIN ends about 2^30 to the left of the page.
TEST_F(LineTest, SpansStayInsideThePage) {
    struct Case {
        const char* what;
        bool horizontal;
        int a, b, c;  // horizontal: x1, y, x2; vertical: x, y1, y2
        int width;
        int count;  // pixels drawn
    };
    const Case cases[] = {
        {"horizontal beyond both ends", true, -100, 5, 1000, 1, 64},
        {"horizontal ends reversed", true, 1000, 5, -100, 1, 64},
        {"horizontal on a row below the page", true, 0, 48, 63, 1, 0},
        {"horizontal below the page, width 5 reaches rows 46 and 47", true, 0, 48, 63, 5, 128},
        {"horizontal with the largest width fills the page", true, INT_MIN, 5, INT_MAX, INT_MAX, 64 * 48},
        {"vertical beyond both ends", false, 7, INT_MIN, INT_MAX, 1, 48},
        {"vertical left of the page", false, -1, 0, 47, 1, 0},
        {"vertical far left, largest width", false, INT_MIN, 0, 47, INT_MAX, 0},
        {"vertical at the left edge, width 3", false, 0, 0, 47, 3, 96},
    };
    for (const Case& c : cases) {
        plotlib::qqverase(state());
        ds().penWidth = c.width;
        if (c.horizontal) {
            plotlib::qqvhspi(ds(), c.a, c.b, c.c);
        } else {
            plotlib::qqvvspi(ds(), c.a, c.b, c.c);
        }
        EXPECT_EQ(static_cast<int>(pagePixels().size()), c.count) << c.what;
    }
}

// Width 3 about row 20 gives rows 19..21, and row 21 lies past clipY2. Columns 4..6 lie left of
// clipX1, so the vertical span draws nothing.
TEST_F(LineTest, SpansClampToTheClipRectangleWhenClippingIsOn) {
    ds().clipSaved = true;
    ds().clipX1 = 10;
    ds().clipY1 = 10;
    ds().clipX2 = 20;
    ds().clipY2 = 20;
    ds().penWidth = 3;
    plotlib::qqvhspi(ds(), 0, 20, 63);  // row 21 skipped, 19 kept
    plotlib::qqvvspi(ds(), 5, 0, 47);   // column outside: nothing
    PixelSet expected;
    for (int x = 10; x <= 20; ++x) {
        expected.emplace(x, 19);
        expected.emplace(x, 20);
    }
    EXPECT_EQ(pagePixels(), expected);
}

// With a square cap, width w fills a w x w square whose top-left corner is the point minus w / 2,
// so both 5 and 4 start at 18. A butt cap, or width 1, draws one pixel. Cap 1, and cap 7 like it,
// draws the same pixels as qqvdisc with radius 2.
TEST_F(LineTest, OnePointPolylines) {
    struct Case {
        const char* what;
        int width, cap;
        int left, top, size;  // expected filled square (size 0: use the disc)
    };
    const Case cases[] = {
        {"width 5, square cap: 5 x 5 centred", 5, 2, 18, 18, 5},
        {"width 4, square cap: top-left at -2", 4, 2, 18, 18, 4},
        {"width 5, butt cap: one pixel", 5, 0, 20, 20, 1},
        {"width 1, square cap: one pixel", 1, 2, 20, 20, 1},
        {"width 1, round cap: one pixel", 1, 1, 20, 20, 1},
        {"width 5, round cap: disc of radius 2", 5, 1, 0, 0, 0},
        {"width 5, cap 7 counts as round", 5, 7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        plotlib::qqverase(state());
        ds().penWidth = c.width;
        ds().lineCap = c.cap;
        const int xs[1] = {20}, ys[1] = {20};
        plotlib::qqvpline(ds(), xs, ys, 1);
        const PixelSet got = pagePixels();
        PixelSet expected;
        if (c.size > 0) {
            for (int y = c.top; y < c.top + c.size; ++y)
                for (int x = c.left; x < c.left + c.size; ++x) expected.emplace(x, y);
        } else {
            plotlib::qqverase(state());
            plotlib::qqvdisc(ds(), 20, 20, 2, 0);
            expected = pagePixels();
            EXPECT_FALSE(expected.empty()) << c.what;
        }
        EXPECT_EQ(got, expected) << c.what;
    }
    // A square cap at the page corner is clamped.
    plotlib::qqverase(state());
    ds().penWidth = 9;
    ds().lineCap = 2;
    const int xs[1] = {0}, ys[1] = {47};
    plotlib::qqvpline(ds(), xs, ys, 1);
    // Width 9 at (0,47) spans x -4..4 and y 43..51; x 0..4 and y 43..47 remain, which is 5 * 5 =
    // 25 pixels.
    EXPECT_EQ(pagePixels().size(), 25u);
}

class SmoothLineTest : public rastertest::PageTest {};

TEST_F(SmoothLineTest, BlendedPixelsOfAShallowSegment) {
    open(64, 48, 1);
    loadTestTable();
    plotlib::qqvclr(state(), 0x01FFFFFF);  // white
    ds().alphaValue = 200;
    ds().smoothLines = true;
    const int xs[2] = {0, 10}, ys[2] = {0, 5};
    plotlib::qqvpline(ds(), xs, ys, 2);
    const Rgba full{255, 255, 255, 200};
    EXPECT_EQ(rgba(0, 0), full);
    EXPECT_EQ(rgba(10, 5), full);
    int written = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (rgba(x, y).a != 0) ++written;
    // Besides the two ends, each of the 9 interior columns writes two pixels, the two rows that
    // straddle the exact line.
    EXPECT_EQ(written, 2 + 9 * 2);
    struct Case {
        int x;
        int y;
        uint8_t value;  // red, green and blue
    };
    // m = 0.5x: the pixel below gets f = frac(m), the pixel at trunc(m) 1 - f.
    const Case cases[] = {
        {1, 0, 128}, {1, 1, 128},  // f 0.5: trunc(127.5 + 0.5)
        {2, 1, 255}, {2, 2, 0},    // f 0: full colour above, weight 0 below (alpha set)
        {3, 1, 128}, {3, 2, 128},
        {4, 2, 255}, {4, 3, 0},
        {9, 4, 128}, {9, 5, 128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rgba(c.x, c.y), (Rgba{c.value, c.value, c.value, 200})) << c.x << "," << c.y;
    }
}

// Smoothing blends only sloped, non-45-degree lines of width 1 on an RGBA page. The other cases
// write exactly the plain line, and width 2 writes 11 * 2 pixels. A case counts as blended when
// any written pixel has a red other than 200.
TEST_F(SmoothLineTest, SpecialSegmentsAndWhereSmoothingDoesNotApply) {
    struct Case {
        const char* what;
        int colourMode, width;
        int x0, y0, x1, y1;
        int written;    // pixels written
        bool blended;   // some pixel holds a mixed colour
    };
    const Case cases[] = {
        {"45 degrees: the diagonal in full colour", 1, 1, 2, 2, 12, 12, 11, false},
        {"45 degrees upwards", 1, 1, 2, 12, 12, 2, 11, false},
        {"horizontal: the span", 1, 1, 2, 5, 12, 5, 11, false},
        {"vertical: the span", 1, 1, 5, 2, 5, 12, 11, false},
        {"steep: blended", 1, 1, 0, 0, 3, 10, 2 + 9 * 2, true},
        {"width 2: no smoothing", 1, 2, 0, 0, 10, 5, 22, false},
        {"indexed page: no smoothing", 0, 1, 0, 0, 10, 5, 11, false},
    };
    for (const Case& c : cases) {
        open(64, 48, c.colourMode);
        loadTestTable();
        plotlib::qqvclr(state(), 0x01C8C8C8);
        ds().smoothLines = true;
        ds().penWidth = c.width;
        const int xs[2] = {c.x0, c.x1}, ys[2] = {c.y0, c.y1};
        plotlib::qqvpline(ds(), xs, ys, 2);
        int written = 0;
        bool blended = false;
        for (auto [x, y] : drawnPixels()) {
            ++written;
            if (c.colourMode == 1 && rgba(x, y).r != 200) blended = true;
        }
        EXPECT_EQ(written, c.written) << c.what;
        EXPECT_EQ(blended, c.blended) << c.what;
    }
}

// qqvdiag is given no clip flag, yet it still keeps only the pixels inside the clip rectangle,
// which leaves (k,k) for k 5..8.
TEST_F(SmoothLineTest, DiagonalIsClippedPixelByPixel) {
    open(64, 48, 1);
    plotlib::qqvclr(state(), 0x01FFFFFF);
    ds().clipX1 = 5;
    ds().clipX2 = 10;
    ds().clipY1 = 0;
    ds().clipY2 = 8;
    plotlib::qqvdiag(ds(), 0, 0, 20, 20);
    PixelSet expected;
    for (int k = 5; k <= 8; ++k) expected.emplace(k, k);
    const auto v = drawnPixels();
    EXPECT_EQ(PixelSet(v.begin(), v.end()), expected);
}

}  // namespace

}  // namespace line_rasteriser_test
