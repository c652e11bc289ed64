/*
 * Checks the raster fill, symbol, pixel, row and BitmapFile routines on pages opened through the
 * PageTest fixture. Each test opens a page, often loads the test colour table, sets driver-state
 * fields such as the clip box, clipSaved, pageIndex or penWidth directly, then calls a plotlib
 * entry point. It compares the drawn pixel set, single pixels or file bytes with values built by
 * hand or by a simpler reference walk. File tests read and write inside a per-test temporary
 * directory that SetUp creates and TearDown removes before the page state is freed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plotlib/raster/bitmap_file.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/raster/raster_page.h"
#include "plotlib/raster/wide_lines.h"
#include "tests/plotlib/raster/page_fixture.h"

namespace raster_fills_test {

namespace {

using plotlib::DriverState;
using PixelSet = std::set<std::pair<int, int>>;

// Both carry the 0x01 top byte of the explicit form. kRed matches entry 1 and kGreen entry 2 of
// loadTestTable, so nearest-entry lookups on an indexed page give 1 and 2.
constexpr int kRed = 0x010000FF;    // explicit colours 0x01BBGGRR
constexpr int kGreen = 0x0100FF00;

// Adds to PageTest a scratch directory, a set view of the drawn pixels, and helpers that save,
// load and hand-build BitmapFile bytes through qqvbmpio.
class RasterFillsTest : public rastertest::PageTest {
protected:
    void SetUp() override {
        // The random seed and the test name both go into the directory name, so two tests or two
        // runs do not share files.
        dir_ = std::filesystem::temp_directory_path() /
               ("rasterb-fills-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The files go first; PageTest::TearDown then frees the driver state and clears its slot
        // in the library state.
        std::filesystem::remove_all(dir_);
        PageTest::TearDown();
    }
    // A set makes comparisons independent of the row-by-row order drawnPixels returns.
    PixelSet pixels() {
        const auto v = drawnPixels();
        return PixelSet(v.begin(), v.end());
    }
    // Erases the page between table cases, so each case sees only its own drawing.
    void clear() { plotlib::fillPageBackground(ds()); }
    std::string path(const char* name) { return (dir_ / name).string(); }

    // Saves the page into a new file; the status of qqvbmpio.
    int save(const std::string& file) {
        // Mode 0 with an open FILE* and no name writes the page; the file is closed here, not by
        // qqvbmpio.
        std::FILE* f = std::fopen(file.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        int status = -1;
        plotlib::qqvbmpio(state(), f, nullptr, 0, status);
        std::fclose(f);
        return status;
    }
    // Mode 1 with no FILE* and a file name reads the named file back into the open page.
    int load(const std::string& file) {
        int status = -1;
        plotlib::qqvbmpio(state(), nullptr, file.c_str(), 1, status);
        return status;
    }
    std::vector<uint8_t> pageBytes() {
        // Copies the raw buffer of alphaRowBytes times pixelHeight bytes. The 4 x 3 indexed page
        // of the loading tests yields the 12 expected bytes, so there a row holds exactly its
        // width.
        const uint8_t* p = ds().pixelBits;
        return std::vector<uint8_t>(p, p + static_cast<size_t>(ds().alphaRowBytes) * ds().pixelHeight);
    }
    static std::string slurp(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void spit(const std::string& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    // A BitmapFile with the given nine values and pixel bytes.
    static std::string bitmap(std::vector<int> values, const std::string& pixels) {
        char header[200];
        // The 20-character lead text plus nine fields of "%5d " makes 74 characters. Taking n - 1
        // drops the last blank (73), and resize pads with blanks to the 80-byte header that the
        // saved files also show.
        int n = std::snprintf(header, sizeof header, "!Bitmap GRAVEX VIRT ");
        for (int i = 0; i < 9; ++i) n += std::snprintf(header + n, sizeof header - n, "%5d ", values[i]);
        std::string h(header, n - 1);
        h.resize(80, ' ');
        return h + pixels;
    }

    std::filesystem::path dir_;
};

// ---- rectangles and points ----

TEST_F(RasterFillsTest, RectanglesWithAndWithoutClipping) {
    // The clip box 10..20 x 10..15 is set in every case but only limits drawing when clipSaved is
    // true.
    open(60, 40, 0);
    struct Case {
        const char* what;
        bool clip;
        int x1, y1, x2, y2;
        PixelSet expected;
    };
    auto rect = [](int x1, int y1, int x2, int y2) {
        PixelSet s;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) s.emplace(x, y);
        return s;
    };
    // The INT_MIN case keeps x1 <= x2, so it tests a span wholly left of the page rather than a
    // swapped one.
    const Case cases[] = {
        {"inside", false, 2, 3, 5, 4, rect(2, 3, 5, 4)},
        {"x1 > x2 without clipping", false, 10, 3, 5, 8, {}},
        {"y1 > y2 without clipping", false, 2, 8, 5, 3, {}},
        {"clamped to the clip rectangle", true, 0, 0, 59, 39, rect(10, 10, 20, 15)},
        {"wholly outside the clip rectangle", true, 30, 30, 40, 35, {}},
        // Without clipping the callers keep rectangles inside the page; one
        // that is not is cut to the page instead of writing past it.
        {"beyond the page without clipping", false, -5, 35, 70, 1000, rect(0, 35, 59, 39)},
        {"far outside", false, std::numeric_limits<int>::min(), -3, -1, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        ds().clipSaved = c.clip;
        ds().clipX1 = 10;
        ds().clipY1 = 10;
        ds().clipX2 = 20;
        ds().clipY2 = 15;
        // Colour 9 is an index; any non-zero index marks the pixel as drawn on this erased indexed
        // page.
        plotlib::qqvrect(state(), c.x1, c.y1, c.x2, c.y2, 9);
        EXPECT_EQ(pixels(), c.expected);
    }
}

TEST_F(RasterFillsTest, ColoursOfRectanglesAndPoints) {
    struct Case {
        const char* what;
        int colourMode;
        int colour;
        uint8_t index;
        rastertest::Rgba rgba;
    };
    // Indices reduce to their low byte: 261 - 256 = 5, -1 gives 255, and -250 gives 6, whose
    // test-table entry is grey (6, 6, 6).
    const Case cases[] = {
        {"index on an indexed page", 0, 3, 3, {}},
        {"index 256 + 5 is its low byte", 0, 261, 5, {}},
        {"negative index: its low byte, not a negative one", 0, -1, 255, {}},
        {"explicit colour on an indexed page: the nearest entry", 0, kRed, 1, {}},
        {"index on an RGBA page: its table entry", 1, 2, 0, {0, 255, 0, 255}},
        {"negative index on an RGBA page", 1, -250, 0, {6, 6, 6, 255}},
        {"explicit colour on an RGBA page", 1, 0x01302010, 0, {0x10, 0x20, 0x30, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(20, 10, c.colourMode);
        loadTestTable();
        // Rectangles and points take a colour per call; the check below shows they leave
        // currentColour as it was.
        const int before = ds().currentColour;
        plotlib::qqvrect(state(), 1, 1, 2, 2, c.colour);
        plotlib::qqvpnt(state(), 5, 5, c.colour);
        // (1,1) and (2,2) are opposite corners of the rectangle and (5,5) is the point, so both
        // routines are checked for the same colour.
        for (auto [x, y] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{5, 5}}) {
            if (c.colourMode == 0)
                EXPECT_EQ(index(x, y), c.index);
            else
                EXPECT_EQ(rgba(x, y), c.rgba);
        }
        EXPECT_EQ(ds().currentColour, before);  // the current colour stays
    }
}

// Whether clipSaved is set or not, a point outside the clip box 2..5 x 2..5 is not drawn.
TEST_F(RasterFillsTest, PointsOnlyInsideTheClipRectangle) {
    open(20, 10, 0);
    ds().clipX1 = 2;
    ds().clipY1 = 2;
    ds().clipX2 = 5;
    ds().clipY2 = 5;
    // Each point lies one step beyond one edge of the box, or off the page. The later (5,5) on the
    // far corner shows the bounds are inclusive.
    for (auto [x, y] : {std::pair{1, 3}, std::pair{6, 3}, std::pair{3, 1}, std::pair{3, 6}, std::pair{-1, -1},
                        std::pair{25, 3}})
        plotlib::qqvpnt(state(), x, y, 4);
    EXPECT_TRUE(pixels().empty());
    plotlib::qqvpnt(state(), 5, 5, 4);
    EXPECT_EQ(pixels(), (PixelSet{{5, 5}}));
}

TEST_F(RasterFillsTest, PolygonsFlushThePendingLineFirst) {
    open(40, 30, 0);
    // The checks below read index 6 from both the line and the polygon, so drawing here uses
    // pageIndex.
    ds().pageIndex = 6;
    plotlib::qqvline(state(), 1, 1, 3);
    plotlib::qqvline(state(), 10, 1, 2);
    // A square from (20,10) to (30,20); (25,15) is inside it.
    const double xs[] = {20, 30, 30, 20}, ys[] = {10, 10, 20, 20};
    int overflow = -1;
    plotlib::qqvpoly(state(), xs, ys, 4, overflow);
    EXPECT_EQ(overflow, 0);
    // (5,1) lies between the two qqvline points. It is set only if qqvpoly drew the pending line
    // before filling.
    EXPECT_EQ(index(5, 1), 6);
    EXPECT_EQ(index(25, 15), 6);
}

// ---- symbols ----

TEST_F(RasterFillsTest, SymbolsAreMadeOfTheirStrokes) {
    open(100, 100, 0);
    ds().pageIndex = 8;
    struct Case {
        int symbol, size;
        std::vector<std::vector<int>> strokes;  // x0, y0, x1, y1, ...
    };
    // The stroke ends sit size / 2 from the centre, rounded down: 10 gives 5 (45..55), 9 gives 4,
    // 7 gives 3 (47..53) and 8 gives 4.
    const Case cases[] = {
        {8, 10, {{45, 50, 55, 50}, {50, 45, 50, 55}, {45, 45, 55, 55}, {45, 55, 55, 45}}},
        // h = 4, q = 2
        {1, 9, {{48, 46, 52, 46, 54, 48, 54, 52, 52, 54, 48, 54, 46, 52, 46, 48, 48, 46}}},
        {0, 7, {{47, 47, 53, 47, 53, 53, 47, 53, 47, 47}}},
        {11, 8, {{50, 46, 54, 54, 46, 54, 50, 46}, {50, 54, 46, 46, 54, 46, 50, 54}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        clear();
        for (const auto& s : c.strokes) {
            std::vector<int> xs, ys;
            for (size_t i = 0; i < s.size(); i += 2) {
                xs.push_back(s[i]);
                ys.push_back(s[i + 1]);
            }
            // qqvpline works on the driver state directly. Clipping is forced on for the reference
            // strokes and the caller's switch is put back afterwards.
            const bool saved = ds().clipSaved;
            ds().clipSaved = true;
            plotlib::qqvpline(ds(), xs.data(), ys.data(), static_cast<int>(xs.size()));
            ds().clipSaved = saved;
        }
        // The reference strokes define the expected set; a symbol must draw exactly these pixels,
        // no more and no fewer.
        const PixelSet expected = pixels();
        ASSERT_FALSE(expected.empty());
        clear();
        plotlib::qqvsymb(state(), c.symbol, 50, 50, c.size);
        EXPECT_EQ(pixels(), expected);
    }
}

TEST_F(RasterFillsTest, FilledSymbolsCircleAndHalfDisc) {
    open(100, 100, 0);
    ds().pageIndex = 8;
    // 16: square outline and its fill, 6 x 6 around the centre.
    plotlib::qqvsymb(state(), 16, 50, 50, 12);
    // Half of 12 is 6, so the square spans 44..56 in both directions. That is 13 columns and 13
    // rows, and the count check shows nothing outside it.
    for (int y = 44; y <= 56; ++y)
        for (int x = 44; x <= 56; ++x) EXPECT_TRUE(drawn(x, y)) << x << "," << y;
    EXPECT_EQ(pixels().size(), 13u * 13u);
    // 21 and 23: the discs of qqvdisc.
    for (int symbol : {21, 23}) {
        clear();
        // Symbol 23 passes true as the last qqvdisc argument and symbol 21 passes false; each must
        // match its disc exactly.
        plotlib::qqvdisc(ds(), 50, 50, 6, symbol == 23);
        const PixelSet disc = pixels();
        clear();
        plotlib::qqvsymb(state(), symbol, 50, 50, 12);
        EXPECT_EQ(pixels(), disc) << symbol;
    }
    // 15: circle outline of radius h, with width 3 its pixels grow along y
    // at the top and bottom, along x at the sides.
    clear();
    // Size 20 gives radius 10: the four points at distance 10 are drawn, while the centre and the
    // points one step inside are not.
    plotlib::qqvsymb(state(), 15, 50, 50, 20);
    EXPECT_TRUE(drawn(50, 40) && drawn(50, 60) && drawn(40, 50) && drawn(60, 50));
    EXPECT_FALSE(drawn(50, 50) || drawn(50, 41) || drawn(41, 50));
    clear();
    ds().penWidth = 3;
    plotlib::qqvsymb(state(), 15, 50, 50, 20);
    EXPECT_TRUE(drawn(50, 39) && drawn(50, 41) && drawn(39, 50) && drawn(41, 50));
    // (39,40) is a corner one step off the circle in both x and y, and (50,38) is two rows above
    // the top point. Width 3 must not reach either.
    EXPECT_FALSE(drawn(49 - 10, 40) || drawn(50, 38));
    // 22: upper half of the outline and the span on the centre row.
    clear();
    ds().penWidth = 1;
    // With width back to 1, the row through the centre is filled from 40 to 60. No pixel lies
    // below row 50, since rows grow downwards.
    plotlib::qqvsymb(state(), 22, 50, 50, 20);
    for (int x = 40; x <= 60; ++x) EXPECT_TRUE(drawn(x, 50)) << x;
    EXPECT_TRUE(drawn(50, 40));
    for (const auto& p : pixels()) EXPECT_LE(p.second, 50);
}

TEST_F(RasterFillsTest, UnknownSymbolsDrawNothingAndKeepTheClipSwitch) {
    open(100, 100, 0);
    // Three out-of-range symbol numbers, each tried with clipping on and off.
    for (int symbol : {24, -1, 1000}) {
        for (bool clip : {false, true}) {
            ds().clipSaved = clip;
            plotlib::qqvsymb(state(), symbol, 50, 50, 10);
            EXPECT_EQ(ds().clipSaved, clip);
        }
    }
    EXPECT_TRUE(pixels().empty());
    // Known symbols restore the switch as well.
    ds().clipSaved = false;
    // Symbol 7 is a known one, so this checks that the switch is restored, not merely left
    // untouched.
    plotlib::qqvsymb(state(), 7, 50, 50, 10);
    EXPECT_FALSE(ds().clipSaved);
}

TEST_F(RasterFillsTest, SymbolsAreClippedToTheClipRectangle) {
    open(100, 100, 0);
    ds().pageIndex = 8;
    ds().clipX1 = 48;
    ds().clipY1 = 48;
    ds().clipX2 = 90;
    ds().clipY2 = 90;
    // At centre 50 with size 16 the symbols reach row and column 42, so every one of them crosses
    // the clip edge at 48.
    for (int symbol = 0; symbol <= 23; ++symbol) plotlib::qqvsymb(state(), symbol, 50, 50, 16);
    for (const auto& p : pixels()) {
        EXPECT_GE(p.first, 48);
        EXPECT_GE(p.second, 48);
    }
    // Sizes and places at the int limits stay inside the page.
    for (int symbol = 0; symbol <= 23; ++symbol)
        for (int size : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 1 << 24})
            plotlib::qqvsymb(state(), symbol, std::numeric_limits<int>::max(), -5, size);
}

TEST_F(RasterFillsTest, HugeCircleJumpsToItsVisibleSteps) {
    // A circle of radius 100000 whose left side passes through the page: the
    // walk that jumps gives the pixels of the plain midpoint walk.
    open(200, 150, 0);
    ds().pageIndex = 8;
    // cx - r is 80, so the circle's leftmost part runs down the page at x near 80, while its
    // centre lies far to the right.
    const int cx = 100080, cy = 70, r = 100000;
    plotlib::qqvcirc(ds(), cx, cy, r, 0);
    PixelSet expected;
    // Reference midpoint walk over one octant from the top, with decision value d starting at 1 -
    // r. Each step is mirrored into the eight points below.
    long long a = 0, b = r, d = 1 - r;
    for (;;) {
        const long long pts[8][2] = {{cx + a, cy - b}, {cx - a, cy - b}, {cx + b, cy - a}, {cx - b, cy - a},
                                     {cx + a, cy + b}, {cx - a, cy + b}, {cx + b, cy + a}, {cx - b, cy + a}};
        for (const auto& p : pts)
            if (p[0] >= 0 && p[0] < 200 && p[1] >= 0 && p[1] < 150)
                expected.emplace(static_cast<int>(p[0]), static_cast<int>(p[1]));
        // The octant ends where a reaches b, the 45-degree point.
        if (a >= b) break;
        // d < 0 keeps b and moves only along a. Otherwise b also steps inward, and d gains 2(a -
        // b) + 5 instead of 2a + 3.
        if (d < 0) {
            d += 2 * a + 3;
        } else {
            d += 2 * a + 5 - 2 * b;
            --b;
        }
        ++a;
    }
    // Ensures the reference found a visible arc, so an empty page cannot pass the comparison.
    ASSERT_GT(expected.size(), 100u);
    EXPECT_EQ(pixels(), expected);
}

// ---- triangles ----

TEST_F(RasterFillsTest, Triangles) {
    open(60, 60, 0);
    struct Case {
        const char* what;
        int xs[3], ys[3];
        int row;
        int from, to;  // columns filled on that row, from > to none
    };
    // In "general", the left edge from (5,5) to (20,50) meets row 25 at 5 + 15 * 20 / 45 ≈ 11.7,
    // and the first filled column is 12. In "flat top, middle row", the edges meet row 20 at x =
    // 20 and x = 40.
    const Case cases[] = {
        {"all on one row", {30, 5, 50}, {20, 20, 20}, 20, 5, 50},
        {"one row, clamped to the clip columns", {-10, 80, 30}, {20, 20, 20}, 20, 0, 59},
        {"flat top", {10, 50, 30}, {10, 10, 30}, 10, 10, 50},
        {"flat top, middle row", {10, 50, 30}, {10, 10, 30}, 20, 20, 40},
        {"flat bottom", {30, 10, 50}, {10, 30, 30}, 30, 10, 50},
        {"apex row", {30, 10, 50}, {10, 30, 30}, 10, 30, 30},
        {"general", {5, 55, 20}, {5, 25, 50}, 25, 12, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        // The last argument is the fill colour, here index 4.
        plotlib::qqvtri(state(), c.xs, c.ys, 4);
        std::vector<int> cols;
        for (int x = 0; x < 60; ++x)
            if (drawn(x, c.row)) cols.push_back(x);
        std::vector<int> expected;
        for (int x = c.from; x <= c.to; ++x) expected.push_back(x);
        EXPECT_EQ(cols, expected);
    }
}

// A triangle that lies on one row is a span: on a row outside the clip box
// it draws nothing, and on a row beyond the page it writes nowhere. The
// rows beyond the page come last: a span written there would lie outside
// the page's memory.
TEST_F(RasterFillsTest, FlatTriangleOnARowOutsideTheClipBoxDrawsNothing) {
    // The clip box is 10..50 x 10..30. Rows 9 and 31 lie just outside it, 0 and 39 lie on the page
    // but outside the box, and -1 and 40 lie off the page.
    open(60, 40, 0);
    ds().clipX1 = 10;
    ds().clipY1 = 10;
    ds().clipX2 = 50;
    ds().clipY2 = 30;
    for (const int row : {9, 31, 0, 39, -1, 40}) {
        SCOPED_TRACE(row);
        clear();
        const int xs[] = {5, 55, 30}, ys[] = {row, row, row};
        plotlib::qqvtri(state(), xs, ys, 4);
        EXPECT_EQ(pixels(), PixelSet{});
    }
}

TEST_F(RasterFillsTest, TriangleColourStaysCurrent) {
    open(60, 60, 1);
    loadTestTable();
    const int xs[] = {1, 20, 10}, ys[] = {1, 1, 15};
    // Unlike qqvrect and qqvpnt, qqvtri makes its colour the current one.
    plotlib::qqvtri(state(), xs, ys, kGreen);
    EXPECT_EQ(ds().currentColour, kGreen);
    EXPECT_EQ(rgba(10, 5), (rastertest::Rgba{0, 255, 0, 255}));
    // The next line is drawn in it.
    plotlib::qqvline(state(), 30, 30, 3);
    plotlib::qqvline(state(), 40, 30, 2);
    // The pending line is only drawn on flush; (35,30) lies between its ends at x 30 and 40.
    plotlib::qqvflush(ds());
    EXPECT_EQ(rgba(35, 30), (rastertest::Rgba{0, 255, 0, 255}));
}

TEST_F(RasterFillsTest, TrianglesFarOutsideThePageDrawOnlyTheirVisibleRows) {
    open(60, 60, 0);
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    // Vertices at the int limits must not overflow the edge arithmetic or loop over billions of
    // rows.
    const int xs[] = {small, big, 30}, ys[] = {small, 10, big};
    plotlib::qqvtri(state(), xs, ys, 4);  // no hang, nothing outside the page
    // Vertices at ±100000000 enclose the whole 60 x 60 page, so all 3600 pixels must be filled.
    const int xs2[] = {-100000000, 100000000, 0}, ys2[] = {-100000000, -100000000, 100000000};
    clear();
    plotlib::qqvtri(state(), xs2, ys2, 4);
    EXPECT_EQ(pixels().size(), 3600u);  // covers the page
}

// ---- pixel and row access ----

TEST_F(RasterFillsTest, WritingPixels) {
    open(20, 10, 0);
    loadTestTable();
    struct Case {
        const char* what;
        int transparent;
        int x, y, colour;
        bool written;
    };
    // The transparent colour is the index given, or for explicit colours the table RGB of that
    // index. A transparent value of -1 disables the check.
    const Case cases[] = {
        {"inside", -1, 3, 3, 4, true},
        {"first column", -1, 0, 3, 4, true},
        {"first row", -1, 3, 0, 4, true},
        {"last column and row", -1, 19, 9, 4, true},
        {"x = pixelWidth", -1, 20, 3, 4, false},
        {"y = pixelHeight", -1, 3, 10, 4, false},
        {"negative", -1, -1, 3, 4, false},
        {"transparent index", 3, 3, 3, 3, false},
        {"other index", 3, 3, 3, 4, true},
        {"transparent RGB", 1, 3, 3, kRed, false},
        {"other RGB", 1, 3, 3, kGreen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        // The RGB of the transparent entry is copied from the table by hand, since the test sets
        // the field directly.
        ds().transparentColour = c.transparent;
        if (c.transparent >= 0) {
            ds().transparentRed = ds().red[c.transparent];
            ds().transparentGreen = ds().green[c.transparent];
            ds().transparentBlue = ds().blue[c.transparent];
        }
        // The clip rectangle does not limit pixel writes.
        ds().clipSaved = true;
        ds().clipX1 = ds().clipX2 = 10;
        plotlib::qqvwpix(state(), c.x, c.y, c.colour);
        EXPECT_EQ(pixels().size(), c.written ? 1u : 0u);
    }
    // The last case wrote kGreen at (3,3), and on an indexed page that becomes table entry 2.
    EXPECT_EQ(index(3, 3), 2);  // green written as its nearest index
}

TEST_F(RasterFillsTest, ReadingPixels) {
    struct Case {
        const char* what;
        int colourMode, drawColour, x, y, rgb, expected;
    };
    // rgb = 1 returns 0x01BBGGRR. Index 3 is blue in the test table, so it reads 0x01FF0000. Grey
    // 0x01F0F0F0 is nearest entry 240, because entry i is (i, i, i). Off the page the result is 0.
    const Case cases[] = {
        {"index of an indexed page", 0, 3, 2, 2, 0, 3},
        {"RGB of an indexed page: its table entry", 0, 3, 2, 2, 1, 0x01FF0000},
        {"index of an RGBA page: the nearest table index", 1, 0x01F0F0F0, 2, 2, 0, 240},
        {"RGB of an RGBA page", 1, 0x01302010, 2, 2, 1, 0x01302010},
        {"corner of the page", 0, 3, 0, 0, 0, 3},
        {"opposite corner, RGB", 1, 0x01302010, 19, 9, 1, 0x01302010},
        {"outside the page", 0, 3, 20, 2, 0, 0},
        {"outside the page, RGB", 1, 3, 2, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(20, 10, c.colourMode);
        loadTestTable();
        // Fills the whole 20 x 10 page so every in-page read sees the drawn colour.
        plotlib::qqvrect(state(), 0, 0, 19, 9, c.drawColour);
        int colour = -1;
        plotlib::qqvrpix(state(), c.x, c.y, colour, c.rgb);
        EXPECT_EQ(colour, c.expected);
    }
}

TEST_F(RasterFillsTest, RowsWrittenAndReadBack) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        open(8, 6, mode);
        loadTestTable();
        const uint8_t indices[] = {1, 2, 3, 4};
        // The arguments are data, x, y, count and a flag: 0 for index bytes, 1 for RGB triples.
        plotlib::qqvwrow(state(), indices, 2, 1, 4, 0);
        const uint8_t triples[] = {10, 10, 10, 20, 20, 20};
        // The greys (10,10,10) and (20,20,20) read back as indices 10 and 20 on both page kinds,
        // their nearest table entries.
        plotlib::qqvwrow(state(), triples, 0, 2, 2, 1);
        std::vector<uint8_t> got(8 * 2);
        // Reads rows 1 and 2 from column 0, eight bytes each. Row 1 carries 1, 2, 3, 4 at columns
        // 2..5, and row 2 carries 10, 20 at columns 0..1.
        plotlib::qqvrrow(state(), got.data(), 0, 1, 8, 2, 0);
        EXPECT_EQ(got, (std::vector<uint8_t>{0, 0, 1, 2, 3, 4, 0, 0, 10, 20, 0, 0, 0, 0, 0, 0}));
        // Upwards from row 2, RGB.
        std::vector<uint8_t> rgb(3 * 2 * 2);
        // A row count of -2 reads row 2, then row 1. Columns 2..3 of row 1 hold indices 1 and 2,
        // which come back as red then green.
        plotlib::qqvrrow(state(), rgb.data(), 2, 2, 2, -2, 1);
        EXPECT_EQ(rgb, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0}));
    }
}

TEST_F(RasterFillsTest, RowAccessNeverLeavesThePage) {
    open(8, 6, 1);
    loadTestTable();
    const uint8_t indices[] = {1, 2, 3, 4, 5, 6};
    struct Case {
        int x, y, count;
        int written;
    };
    // Writes are cut to the page. x = -2 with count 6 keeps columns 0..3, giving 4 pixels, and x =
    // 5 keeps columns 5..7, giving 3. Rows off the page, x at the int limits and a negative count
    // write nothing.
    const Case cases[] = {
        {-2, 0, 6, 4}, {5, 1, 6, 3}, {0, 6, 6, 0}, {0, -1, 6, 0}, {std::numeric_limits<int>::max(), 2, 6, 0},
        {std::numeric_limits<int>::min(), 3, 6, 0}, {0, 4, -5, 0},
    };
    for (const Case& c : cases) {
        clear();
        plotlib::qqvwrow(state(), indices, c.x, c.y, c.count, 0);
        EXPECT_EQ(static_cast<int>(pixels().size()), c.written) << c.x << "," << c.y;
    }
    // Reading beyond the page gives zero bytes there.
    clear();
    // Writes indices 1..6 to columns 0..5 of the last row, 5.
    plotlib::qqvwrow(state(), indices, 0, 5, 8 > 6 ? 6 : 8, 0);
    std::vector<uint8_t> got(4 * 3, 0xAA);
    // The buffer starts filled with 0xAA, so the zeros show that columns 6..7 and the rows 6 and 7
    // below the page are written as zero.
    plotlib::qqvrrow(state(), got.data(), 4, 5, 4, 3, 0);  // rows 5, 6, 7
    EXPECT_EQ(got, (std::vector<uint8_t>{5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::vector<uint8_t> left(3 * 2, 0xAA);
    // One row upwards as RGB from x = -1: the off-page column gives 0,0,0 and column 0, index 1,
    // gives red.
    plotlib::qqvrrow(state(), left.data(), -1, 5, 2, -1, 1);
    EXPECT_EQ(left, (std::vector<uint8_t>{0, 0, 0, 255, 0, 0}));
}

TEST_F(RasterFillsTest, RowWritesSkipTheTransparentColour) {
    open(8, 2, 0);
    loadTestTable();
    ds().transparentColour = 2;
    ds().transparentRed = 0;
    ds().transparentGreen = 255;
    ds().transparentBlue = 0;
    const uint8_t indices[] = {1, 2, 3};
    // Index 2 equals transparentColour, so column 1 keeps its background.
    plotlib::qqvwrow(state(), indices, 0, 0, 3, 0);
    const uint8_t triples[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // The green triple matches the transparent RGB and is skipped; red and blue map to indices 1
    // and 3.
    plotlib::qqvwrow(state(), triples, 0, 1, 3, 1);
    EXPECT_EQ(index(0, 0), 1);
    EXPECT_EQ(index(1, 0), 0);
    EXPECT_EQ(index(2, 0), 3);
    EXPECT_EQ(index(0, 1), 1);
    EXPECT_EQ(index(1, 1), 0);
    EXPECT_EQ(index(2, 1), 3);
}

// ---- BitmapFile ----

TEST_F(RasterFillsTest, SavedPagesHaveTheHeaderAndEveryRow) {
    struct Case {
        int colourMode;
        size_t pixelBytes;
        const char* header;
    };
    // 853 x 603 is 514359 bytes. RGBA pages save three bytes a pixel: 2559 bytes a row, and 2559 x
    // 603 = 1543077.
    const Case cases[] = {
        {0, 514359u, "!Bitmap GRAVEX VIRT   853   603     8   853     8    32     0     1     0       "},
        {1, 1543077u, "!Bitmap GRAVEX VIRT   853   603    24  2559    24    32     0     5     0       "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colourMode);
        open(853, 603, c.colourMode);
        loadTestTable();
        const int xs[] = {10, 800, 400}, ys[] = {5, 300, 600};
        // The triangle from (10,5) through (800,300) to (400,600) covers (500,300).
        plotlib::qqvtri(state(), xs, ys, c.colourMode == 0 ? 3 : kRed);
        const std::string file = path("page.bmp");
        ASSERT_EQ(save(file), 0);
        const std::string bytes = slurp(file);
        // An 80-byte header, then the pixel rows with nothing after them.
        ASSERT_EQ(bytes.size(), 80 + c.pixelBytes);
        EXPECT_EQ(bytes.substr(0, 80), c.header);
        // Row 300 holds the drawn pixels, top row first.
        if (c.colourMode == 0) {
            // The offset is the header, plus 300 rows of 853 bytes, plus column 500.
            EXPECT_EQ(static_cast<uint8_t>(bytes[80 + 300 * 853 + 500]), 3);
        } else {
            // The RGBA page is saved as red, green, blue with alpha dropped, so kRed gives FF 00
            // 00.
            EXPECT_EQ(bytes.substr(80 + 300 * 2559 + 3 * 500, 3), std::string("\xFF\0\0", 3));
        }
    }
}

TEST_F(RasterFillsTest, IndexedPageLoadsBackByteForByte) {
    open(853, 603, 0);
    loadTestTable();
    // x * 7 + y * 13 wraps to a byte, giving varied values across the whole page.
    for (int y = 0; y < 603; ++y)
        for (int x = 0; x < 853; ++x) plotlib::pageRow(ds(), y)[x] = static_cast<uint8_t>(x * 7 + y * 13);
    const std::vector<uint8_t> before = pageBytes();
    const std::string file = path("roundtrip.bmp");
    ASSERT_EQ(save(file), 0);
    clear();
    ASSERT_EQ(load(file), 0);
    // The page is erased between save and load, so equality shows the file alone restored every
    // byte.
    EXPECT_EQ(pageBytes(), before);
}

TEST_F(RasterFillsTest, RgbaPageLoadsBackWithTheCurrentAlpha) {
    open(30, 20, 1);
    loadTestTable();
    plotlib::qqvrect(state(), 3, 4, 20, 10, 0x01112233);
    const std::string file = path("rgba.bmp");
    ASSERT_EQ(save(file), 0);
    clear();
    // The file carries no alpha; loaded pixels take alphaValue, here 77, even where the saved page
    // was undrawn.
    ds().alphaValue = 77;
    ASSERT_EQ(load(file), 0);
    // 0x01112233 in the 0x01BBGGRR form is red 0x33, green 0x22, blue 0x11.
    EXPECT_EQ(rgba(5, 5), (rastertest::Rgba{0x33, 0x22, 0x11, 77}));
    EXPECT_EQ(rgba(0, 0), (rastertest::Rgba{0, 0, 0, 77}));
}

TEST_F(RasterFillsTest, LoadingFilesOfOtherSizesAndFormats) {
    open(4, 3, 0);
    loadTestTable();
    struct Case {
        const char* what;
        std::vector<int> values;
        std::string pixels;
        int pageMode;
        std::vector<uint8_t> expected;  // the 4 x 3 page afterwards (indices)
    };
    // A wider file (6 per row) gives the first 4 bytes of each row, and a taller one gives its
    // first 3 rows. In the narrower file, row length 3 over width 2 skips one pad byte a row and
    // leaves the rest of the page at 0. In the 24 and 32-bit cases, red, green and blue pixels
    // become the nearest indices 1, 2 and 3.
    const Case cases[] = {
        {"wider file: left part of each row", {6, 3, 8, 6, 8, 32, 0, 1, 0},
         std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12", 18), 0,
         {1, 2, 3, 4, 7, 8, 9, 10, 13, 14, 15, 16}},
        {"higher file: top rows", {4, 5, 8, 4, 8, 32, 0, 1, 0},
         std::string("\x01\x01\x01\x01\x02\x02\x02\x02\x03\x03\x03\x03\x04\x04\x04\x04\x05\x05\x05\x05", 20), 0,
         {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}},
        {"narrower, padded rows", {2, 2, 8, 3, 8, 32, 0, 1, 0}, std::string("\x05\x06\x00\x07\x08\x00", 6), 0,
         {5, 6, 0, 0, 7, 8, 0, 0, 0, 0, 0, 0}},
        {"palette layout 0 is remapped", {4, 1, 8, 4, 8, 32, 0, 0, 10}, std::string("\x0a\x0b\x0c\x0d", 4), 0,
         {0, 1, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"24-bit file onto an indexed page: nearest entries", {2, 1, 24, 6, 24, 32, 0, 5, 0},
         std::string("\xff\x00\x00\x00\x00\xff", 6), 0, {1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"32-bit file, layout 4 (blue, green, red)", {2, 1, 24, 8, 32, 32, 0, 4, 0},
         std::string("\x00\x00\xff\x00\x00\xff\x00\x00", 8), 0, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"32-bit file, layout 6 (red, green, blue)", {2, 1, 24, 8, 32, 32, 0, 6, 0},
         std::string("\x00\x00\xff\x00\x00\xff\x00\x00", 8), 0, {3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"32-bit file, layout 9 reads as 4", {2, 1, 24, 8, 32, 32, 0, 9, 0},
         std::string("\x00\x00\xff\x00\x00\xff\x00\x00", 8), 0, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // Every case writes the same file name, overwriting the previous case's bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        const std::string file = path("in.bmp");
        spit(file, bitmap(c.values, c.pixels));
        ASSERT_EQ(load(file), 0);
        EXPECT_EQ(pageBytes(), c.expected);
    }
}

TEST_F(RasterFillsTest, HeadersThatLieAreRefusedWithoutTouchingThePage) {
    open(4, 3, 0);
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    // Twelve bytes are exactly one 4 x 3 page at one byte a pixel.
    const std::string twelve(12, '\x09');
    // Each refused header reports 3. In the two short-data cases, 11 bytes fall short of 12, and
    // 12 fall short of the 18 that a 6 x 3 file needs. Changing the character after "GRAVEX" is
    // still accepted, so that byte is not compared.
    const Case cases[] = {
        {"wrong leading text", "!Bitmap GRAVIX VIRT " + bitmap({4, 3, 8, 4, 8, 32, 0, 1, 0}, twelve).substr(20), 3},
        {"shorter than the header", bitmap({4, 3, 8, 4, 8, 32, 0, 1, 0}, "").substr(0, 60), 3},
        {"16 bits per pixel", bitmap({4, 3, 16, 8, 16, 32, 0, 1, 0}, twelve + twelve), 3},
        {"width 0", bitmap({0, 3, 8, 4, 8, 32, 0, 1, 0}, twelve), 3},
        {"negative height", bitmap({4, -3, 8, 4, 8, 32, 0, 1, 0}, twelve), 3},
        {"row length below width", bitmap({4, 3, 8, 3, 8, 32, 0, 1, 0}, twelve), 3},
        {"row length below 3 x width for 24 bits", bitmap({4, 3, 24, 11, 24, 32, 0, 5, 0}, twelve + twelve + twelve), 3},
        {"short data, fast path", bitmap({4, 3, 8, 4, 8, 32, 0, 1, 0}, twelve.substr(0, 11)), 3},
        {"short data, row by row", bitmap({6, 3, 8, 6, 8, 32, 0, 1, 0}, twelve), 3},
        {"huge row length", bitmap({4, 3, 8, 2000000000, 8, 32, 0, 1, 0}, twelve), 3},
        {"fifteenth character not a blank: accepted", "!Bitmap GRAVEXxVIRT " + bitmap({4, 3, 8, 4, 8, 32, 0, 1, 0}, twelve).substr(20), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        const std::string file = path("bad.bmp");
        spit(file, c.bytes);
        // A refused load must leave the erased page all background.
        EXPECT_EQ(load(file), c.status);
        if (c.status != 0) {
            EXPECT_TRUE(pixels().empty());
        }
    }
    // A file that cannot be opened reports 1, distinct from the 3 of a bad header.
    EXPECT_EQ(load(path("missing.bmp")), 1);
}

TEST_F(RasterFillsTest, SaveAndLoadWithoutAPage) {
    int status = -1;
    // Before any page is open, qqvbmpio reports 2.
    plotlib::qqvbmpio(state(), nullptr, "x.bmp", 1, status);
    EXPECT_EQ(status, 2);
    open(4, 3, 0);
    // With a page open but neither a FILE* nor a name to write, the status is 1.
    plotlib::qqvbmpio(state(), nullptr, nullptr, 0, status);
    EXPECT_EQ(status, 1);
}

// Symbols 0..23 and a filled star, for the eye: written as PPM into the
// directory named by KAVRO_RASTER_PICTURES when that is set.
TEST_F(RasterFillsTest, SymbolsAndStarPicture) {
    open(480, 200, 1);
    loadTestTable();
    // qqvclr sets the drawing colour for what follows; the red star after the second call shows
    // this.
    plotlib::qqvclr(state(), 0x01FFFFFF);
    ds().penWidth = 2;
    // Eight symbols a row on a 40-pixel grid, each centred at 20 within its cell.
    for (int s = 0; s <= 23; ++s) plotlib::qqvsymb(state(), s, 20 + 40 * (s % 8), 20 + 40 * (s / 8), 24);
    // Each symbol stays in its cell of 40 x 40.
    for (const auto& [x, y] : drawnPixels()) {
        // Each pixel is matched to the centre of its cell. The 14-pixel allowance exceeds the
        // half-size 12 of size 24, leaving room for the pen width of 2.
        const int cx = 20 + 40 * ((x) / 40), cy = 20 + 40 * (y / 40);
        EXPECT_LE(std::abs(x - cx), 14);
        EXPECT_LE(std::abs(y - cy), 14);
    }
    plotlib::qqvclr(state(), kRed);
    std::vector<double> xs, ys;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart alternate between radius 70 (even i) and 28, forming a
        // five-pointed star with its first tip straight up from (400,100).
        const double a = i * 3.14159265358979 / 5, r = i % 2 ? 28 : 70;
        xs.push_back(400 + r * std::sin(a));
        ys.push_back(100 - r * std::cos(a));
    }
    int overflow = -1;
    plotlib::qqvpoly(state(), xs.data(), ys.data(), 10, overflow);
    EXPECT_EQ(overflow, 0);
    // The centre and (400,33), 67 pixels up the top spike of radius 70, lie inside the star.
    EXPECT_EQ(rgba(400, 100), (rastertest::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(rgba(400, 33), (rastertest::Rgba{255, 0, 0, 255}));
    // (350,40) lies between two spikes, so it keeps the erased value of 0,0,0,0.
    EXPECT_EQ(rgba(350, 40), (rastertest::Rgba{0, 0, 0, 0}));
    // The picture is only written when the variable is set; without it the test still checks the
    // pixels.
    if (const char* dir = std::getenv("KAVRO_RASTER_PICTURES")) {
        EXPECT_TRUE(writeNetpbm(std::string(dir) + "/symbols.ppm"));
    }
}

}  // namespace

}  // namespace raster_fills_test
