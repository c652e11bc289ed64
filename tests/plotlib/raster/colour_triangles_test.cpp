/*
 * Checks the triangle shaders qqgour3d and qqgour2d and the span writers qqvspn3d and qqvspn2d,
 * first on a raster page and then against a recorded window. On the page, results are read back as
 * pixel colours, table indices and depth-buffer values. In the window tests, the exact sequence of
 * begin, colour, vertex, end or span calls is compared. ColourTrianglesTest adds helpers to clear
 * the page, fill a depth buffer and draw a flat-coloured 3-D triangle. WindowTrianglesTest
 * installs a recording call table in SetUp, and the shared TearDown removes it so that later tests
 * draw on the page again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "plotlib/raster/colour_triangles.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_fills.h"
#include "plotlib/raster/raster_page.h"
#include "tests/plotlib/raster/page_fixture.h"

namespace colour_triangles_test {

namespace {

using plotlib::DriverState;
using rastertest::Rgba;

// Passed as the last argument of every triangle call that should land on the raster page; the
// window tests pass 81 and 72 instead.
constexpr int kRaster = 603;  // VIRT: the raster page

class ColourTrianglesTest : public rastertest::PageTest {
protected:
    // Unregisters the window call table before the base teardown, because WindowTrianglesTest
    // registers the address of its own calls_ member, which is destroyed with the fixture.
    void TearDown() override {
        plotlib::setWindowTriangleCalls(nullptr);
        PageTest::TearDown();
    }
    // Refills the page background so that cases sharing one open page start blank without
    // reopening it.
    void clear() { plotlib::fillPageBackground(ds()); }
    // Replaces any earlier depth buffer with pixelWidth * pixelHeight floats, all equal to value,
    // and switches depth testing on. The buffer is row-major, so pixel (x, y) sits at y *
    // pixelWidth + x, as in 5 * 30 + 5 below.
    void depthBuffer(float value) {
        // Casting the width first makes the product use size_t rather than int arithmetic.
        const size_t n = static_cast<size_t>(ds().pixelWidth) * ds().pixelHeight;
        std::free(ds().depthBuffer);
        ds().depthBuffer = static_cast<float*>(std::malloc(n * sizeof(float)));
        for (size_t i = 0; i < n; ++i) ds().depthBuffer[i] = value;
        ds().depthOn = true;
    }
    // Gives all three corners the same colour, so the triangle is flat. The vectors are taken by
    // value so that callers can pass brace lists.
    void tri3d(std::vector<double> xs, std::vector<double> ys, std::vector<double> zs, double r, double g,
               double b) {
        const double reds[] = {r, r, r}, greens[] = {g, g, g}, blues[] = {b, b, b};
        plotlib::qqgour3d(state(), xs.data(), ys.data(), zs.data(), reds, greens, blues, kRaster);
    }
};

// The three corners differ by less than 0.1 in y, so the triangle collapses to one span on row 5.
// That span runs from the smallest to the largest x, and its colour follows x order rather than
// corner order.
TEST_F(ColourTrianglesTest, CornersOnOneRowAreSpansInXOrder) {
    open(40, 10, 1);
    // Corners at x 30, 10, 20 on row 5 (y within 0.1 of each other), red
    // 1, 0, 0.5: the row runs red 0 at x 10, 127.5 at x 20, 255 at x 30.
    const double xs[] = {30, 10, 20}, ys[] = {5.02, 4.96, 5.0}, zs[] = {0, 0, 0};
    const double reds[] = {1.0, 0.0, 0.5}, greens[] = {0, 0, 0}, blues[] = {0, 0, 0};
    plotlib::qqgour3d(state(), xs, ys, zs, reds, greens, blues, kRaster);
    for (int x = 0; x < 40; ++x) {
        const Rgba p = rgba(x, 5);
        if (x < 10 || x > 30) {
            EXPECT_EQ(p.a, 0) << x;
            continue;
        }
        EXPECT_EQ(p.a, 255) << x;
        // Red climbs 255 over the 20 columns, which is 12.75 per column; adding 0.5 before
        // truncating rounds the result, so x 20 gives 127.5 + 0.5, which is 128.
        EXPECT_EQ(p.r, static_cast<int>((x - 10) * 12.75 + 0.5)) << x;
    }
    // Rows 4 and 6 stay empty, so the y values 4.96 and 5.02 were both placed on row 5.
    for (int y : {4, 6})
        for (int x = 0; x < 40; ++x) EXPECT_EQ(rgba(x, y).a, 0);

    // The same in 2-D with table values 0, 100, 200 at x 10, 20, 30.
    clear();
    loadTestTable();
    open(40, 10, 0);
    const int xi[] = {20, 30, 10}, yi[] = {5, 5, 5}, ci[] = {100, 200, 0};
    plotlib::qqgour2d(state(), xi, yi, ci, kRaster);
    // The values 0, 100 and 200 lie 10 columns apart, so each column adds 10: x 15 holds 50.
    for (int x = 10; x <= 30; ++x) EXPECT_EQ(index(x, 5), (x - 10) * 10) << x;
    EXPECT_EQ(index(9, 5), 0);
    EXPECT_EQ(index(31, 5), 0);
}

// The first, red triangle at depth 0.5 always passes against a buffer of 1.0. The second, blue
// triangle then tests a depth comparison. Without blending, an equal depth passes and anything
// farther is hidden. With blending, the second triangle must be nearer by a margin, which these
// cases place between 0.0005 and 0.002.
TEST_F(ColourTrianglesTest, DepthTestWithAndWithoutBlending) {
    struct Case {
        const char* what;
        bool blend;
        double secondZ;
        bool secondDrawn;
    };
    const Case cases[] = {
        {"same depth without blending overwrites", false, 0.5, true},
        {"slightly behind without blending is hidden", false, 0.50001, false},
        {"same depth with blending is not drawn", true, 0.5, false},
        {"0.0005 nearer with blending is not drawn", true, 0.4995, false},
        {"0.002 nearer with blending is drawn", true, 0.498, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reopening for each case keeps pixels and depth values from an earlier case out of the
        // next one.
        open(30, 30, 1);
        depthBuffer(1.0f);
        ds().blendOn = false;
        tri3d({2, 25, 2}, {2, 2, 25}, {0.5, 0.5, 0.5}, 1, 0, 0);
        EXPECT_EQ(rgba(5, 5), (Rgba{255, 0, 0, 255}));
        ds().blendOn = c.blend;
        tri3d({2, 25, 2}, {2, 2, 25}, {c.secondZ, c.secondZ, c.secondZ}, 0, 0, 1);
        const Rgba p = rgba(5, 5);
        if (c.secondDrawn) {
            EXPECT_EQ(p.b, 255);
            EXPECT_EQ(p.r, 0);
            // A drawn triangle also stores its own depth at the pixel it covers.
            EXPECT_FLOAT_EQ(ds().depthBuffer[5 * 30 + 5], static_cast<float>(c.secondZ));
        } else {
            EXPECT_EQ(p, (Rgba{255, 0, 0, 255}));
            // A rejected triangle leaves both the colour and the stored depth of the red triangle
            // in place.
            EXPECT_FLOAT_EQ(ds().depthBuffer[5 * 30 + 5], 0.5f);
        }
    }
}

TEST_F(ColourTrianglesTest, BlendingMixesWithThePixelBelow) {
    open(10, 10, 1);
    // The 0x01000000 flag marks the value as an explicit colour rather than a table index, in the
    // same way as the white background 0x01FFFFFF used by the smooth-line tests.
    plotlib::qqvrect(state(), 0, 0, 9, 9, 0x01000000 | 200);  // red 200
    ds().blendOn = true;
    ds().alphaValue = 51;  // 0.2
    // Span colours are red, green and blue on a 0..255 scale, unlike the 0..1 corner colours of
    // qqgour3d. Both ends are the same here, so the span x 2..4 on row 3 is uniform.
    const double a[] = {0, 0, 250}, b[] = {0, 0, 250};
    plotlib::qqvspn3d(ds(), 2, 4, 3, a, b, 0, 0);
    // red 0 * 0.2 + 200 * 0.8 = 160, blue 250 * 0.2 = 50; alpha 51.
    EXPECT_EQ(rgba(3, 3), (Rgba{160, 0, 50, 51}));
}

// Each case draws one span on row 2 with red running from 40 at xa to 240 at xb. The case then
// checks which columns were written and the red of the first of them.
TEST_F(ColourTrianglesTest, SpanEnds) {
    open(20, 5, 1);
    struct Case {
        const char* what;
        double xa, xb;
        std::vector<int> columns;
        int firstRed;
    };
    const Case cases[] = {
        {"xa = xb: one pixel in colour ca", 7.2, 7.2, {7}, 40},
        {"rounded ends", 2.5, 5.4, {3, 4, 5}, 74},
        {"clipped to the page", -5, 30, [] {
             // Builds the list 0..19, which is every column of the 20-wide page.
             std::vector<int> v;
             for (int i = 0; i < 20; ++i) v.push_back(i);
             return v;
         }(), 69},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 3, {0, 1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        const double ca[] = {40, 0, 0}, cb[] = {240, 0, 0};
        plotlib::qqvspn3d(ds(), c.xa, c.xb, 2, ca, cb, 0, 0);
        std::vector<int> got;
        for (int x = 0; x < 20; ++x)
            if (rgba(x, 2).a != 0) got.push_back(x);
        EXPECT_EQ(got, c.columns);
        // The guard keeps a case with no written columns from reading front() of an empty vector.
        if (!got.empty()) {
            EXPECT_EQ(rgba(got.front(), 2).r, c.firstRed);
        }
    }
}

// The white flag chooses 2 or 0 as the fourth argument of open. With lighting also on, pure white
// is stored as 0 and pure black as 255. Turning either lighting or the white flag off stores the
// colour as given.
TEST_F(ColourTrianglesTest, LightingOnWhiteSwapsPureWhiteAndBlack) {
    struct Case {
        int colourMode;
        bool white, lighting;
        double colour;
        int stored;  // red of the stored pixel, or its index
    };
    const Case cases[] = {
        {1, true, true, 1.0, 0},   {1, true, true, 0.0, 255}, {1, true, false, 1.0, 255},
        {1, false, true, 1.0, 255}, {0, true, true, 1.0, 0},   {0, true, true, 0.0, 255},
    };
    for (const Case& c : cases) {
        // The trace joins all four fields so that a failure names its case.
        SCOPED_TRACE(testing::Message() << c.colourMode << c.white << c.lighting << c.colour);
        open(10, 10, c.colourMode, c.white ? 2 : 0);
        loadTestTable();
        ds().lightingOn = c.lighting;
        tri3d({0, 9, 0}, {0, 0, 9}, {0, 0, 0}, c.colour, c.colour, c.colour);
        if (c.colourMode == 1)
            EXPECT_EQ(rgba(2, 2).r, c.stored);
        else
            EXPECT_EQ(index(2, 2), c.stored);
    }
}

// The three corners carry table indices, and the indices themselves are interpolated. On the
// indexed page, column x of row 0 therefore holds the value x. On the RGBA page, each interpolated
// value picks its own table entry instead of mixing the corner colours.
TEST_F(ColourTrianglesTest, TableValuesAreInterpolatedAsNumbers) {
    open(300, 20, 0);
    loadTestTable();
    // Corner values 0, 128, 255 along a thin triangle: indices, not colours.
    const int xs[] = {0, 128, 255}, ys[] = {0, 10, 0}, cs[] = {0, 128, 255};
    plotlib::qqgour2d(state(), xs, ys, cs, kRaster);
    // Row 0 is the span from x 0 (value 0) to 255 (value 255).
    for (int x = 0; x <= 255; x += 15) EXPECT_EQ(index(x, 0), x) << x;
    EXPECT_EQ(index(128, 10), 128);
    // On an RGBA page the interpolated value picks its table entry.
    open(300, 20, 1);
    loadTestTable();
    plotlib::qqgour2d(state(), xs, ys, cs, kRaster);
    EXPECT_EQ(rgba(100, 0), (Rgba{100, 100, 100, 255}));
    EXPECT_EQ(rgba(2, 0), (Rgba{0, 255, 0, 255}));  // value 2: the green entry
}

TEST_F(ColourTrianglesTest, NegativeTableValuesUseTheirLowByte) {
    open(10, 3, 0);
    // trunc(-3 + 0.5) = -2, whose low byte is 254.
    const int xs[] = {0, 4, 8}, ys[] = {1, 1, 1}, cs[] = {-3, -3, -3};
    plotlib::qqgour2d(state(), xs, ys, cs, kRaster);
    EXPECT_EQ(index(4, 1), 254);
    // The span covers columns 0..9, which is the whole of the 10-wide row 2. -1000 + 4 * 256 = 24.
    plotlib::qqvspn2d(ds(), 0, 9, 2, -1000.7, -1000.7);  // trunc(-1000.2) = -1000: low byte 24
    EXPECT_EQ(index(5, 2), 24);
}

// The two qqvline calls leave a line pending in the point buffer. qqgour2d must draw it before the
// triangle; otherwise the triangle's index 7 could be covered later, or the line would be missing.
TEST_F(ColourTrianglesTest, SoftwareTrianglesCoverTheirRowsAndFlushFirst) {
    open(60, 60, 0);
    loadTestTable();
    ds().pageIndex = 9;
    // Op 3 moves and op 2 draws, as in the point-buffer cases of the line tests.
    plotlib::qqvline(state(), 0, 59, 3);
    plotlib::qqvline(state(), 10, 59, 2);
    const int xs[] = {5, 55, 20}, ys[] = {5, 25, 50}, cs[] = {7, 7, 7};
    plotlib::qqgour2d(state(), xs, ys, cs, kRaster);
    EXPECT_EQ(index(5, 59), 9);  // the pending line reached the page first
    // Rows 5..50 are covered; row 25 from the long edge (x 11.67) to M.
    for (int x = 0; x < 60; ++x) EXPECT_EQ(index(x, 25) == 7, x >= 12 && x <= 55) << x;
    for (int x = 0; x < 60; ++x) {
        EXPECT_NE(index(x, 4), 7);
        EXPECT_NE(index(x, 51), 7);
    }
    // The same triangle through qqgour3d covers the same pixels.
    open(60, 60, 0);
    loadTestTable();
    tri3d({5, 55, 20}, {5, 25, 50}, {0, 0, 0}, 0, 0, 1);  // blue: index 3
    for (int x = 0; x < 60; ++x) EXPECT_EQ(index(x, 25) == 3, x >= 12 && x <= 55) << x;
}

// The first five calls check only that corners at ±1e300, NaN, infinity or the int limits neither
// hang nor write outside the page. The last triangle checks that corners far outside still yield a
// full cover.
TEST_F(ColourTrianglesTest, CornersFarOutsideDrawOnlyVisibleRows) {
    open(40, 30, 0);
    const double big = 1e300, nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> cases[] = {
        {{-big, big, 0}, {-big, -big, big}},
        {{nan, 10, 20}, {5, nan, 25}},
        {{-inf, inf, 5}, {-inf, 3, inf}},
        {{1e9, -1e9, 0}, {-1e9, -1e9, 1e9}},
    };
    for (const auto& c : cases) tri3d(c[0], c[1], {0, 0, 0}, 1, 1, 1);
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const int xs[] = {lo, hi, 0}, ys[] = {lo, lo + 5, hi}, cs[] = {lo, hi, 3};
    plotlib::qqgour2d(state(), xs, ys, cs, kRaster);
    // The big triangle covers the whole page.
    clear();
    loadTestTable();
    tri3d({-1e9, 1e9, 0}, {-1e9, -1e9, 1e9}, {0, 0, 0}, 1, 1, 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_NE(index(x, y), 0) << x << "," << y;
}

// ---- the window side: a recording of the immediate-mode calls ----

struct Recorder {
    // Keeps the window calls as text, in the order they were made.
    std::vector<std::string> calls;
};

// %g gives the shortest form, so 1.0 prints as "1", 0.25 as "0.25", and the float 0.2 as "0.2" at
// six significant digits.
std::string f(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// Initialised by position in the member order of WindowTriangleCalls. The leading nullptr is the
// context, which SetUp replaces with the fixture's recorder; every lambda casts that context back
// to a Recorder.
const plotlib::WindowTriangleCalls recordingCalls = {
    nullptr,
    [](void* c, int mode) { static_cast<Recorder*>(c)->calls.push_back("begin " + std::to_string(mode)); },
    [](void* c, float r, float g, float b) {
        static_cast<Recorder*>(c)->calls.push_back("colour3f " + f(r) + " " + f(g) + " " + f(b));
    },
    [](void* c, float r, float g, float b, float a) {
        static_cast<Recorder*>(c)->calls.push_back("colour4f " + f(r) + " " + f(g) + " " + f(b) + " " + f(a));
    },
    [](void* c, float x, float y, float z) {
        static_cast<Recorder*>(c)->calls.push_back("vertex3f " + f(x) + " " + f(y) + " " + f(z));
    },
    [](void* c, int x, int y) {
        static_cast<Recorder*>(c)->calls.push_back("vertex2i " + std::to_string(x) + " " + std::to_string(y));
    },
    [](void* c) { static_cast<Recorder*>(c)->calls.push_back("end"); },
    [](void* c, DriverState&, double xa, double xb, int y, const double*, const double*, double, double) {
        static_cast<Recorder*>(c)->calls.push_back("span3d " + f(xa) + " " + f(xb) + " " + std::to_string(y));
    },
    [](void* c, DriverState&, int xa, int xb, int y, double ca, double cb) {
        static_cast<Recorder*>(c)->calls.push_back("span2d " + std::to_string(xa) + " " + std::to_string(xb) + " " +
                                                   std::to_string(y) + " " + f(ca) + " " + f(cb));
    },
};

class WindowTrianglesTest : public ColourTrianglesTest {
protected:
    // Copies the shared table so that each fixture can point the context at its own recorder
    // before installing it. The page height of 100 is what the window path uses to flip y, and the
    // clip rectangle spans 200 x 100 pixels.
    void SetUp() override {
        calls_ = recordingCalls;
        calls_.context = &recorder_;
        plotlib::setWindowTriangleCalls(&calls_);
        ds().pixelHeight = 100;
        ds().clipX1 = ds().clipY1 = 0;
        ds().clipX2 = 199;
        ds().clipY2 = 99;
    }
    Recorder recorder_;
    plotlib::WindowTriangleCalls calls_{};
};

// In GL mode, the corners go out as one begin 4 ... end block with a colour before each vertex. y
// is flipped to 99 - y, so 10 becomes 89 and 30 becomes 69. With blending on, alpha 51 is sent as
// 51 / 255 = 0.2 through colour4f, and the call count stays at 8.
TEST_F(WindowTrianglesTest, GlTrianglesSendColourAndFlippedVertices) {
    ds().glMode = true;
    const double xs[] = {1, 2, 3}, ys[] = {10, 20, 30}, zs[] = {0.5, 0.25, 0};
    const double r[] = {1, 0, 0.5}, g[] = {0, 1, 0.5}, b[] = {0, 0, 1};
    plotlib::qqgour3d(state(), xs, ys, zs, r, g, b, 81);
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"begin 4", "colour3f 1 0 0", "vertex3f 1 89 0.5",
                                                         "colour3f 0 1 0", "vertex3f 2 79 0.25",
                                                         "colour3f 0.5 0.5 1", "vertex3f 3 69 0", "end"}));
    recorder_.calls.clear();
    ds().blendOn = true;
    ds().alphaValue = 51;
    plotlib::qqgour3d(state(), xs, ys, zs, r, g, b, 81);
    EXPECT_EQ(recorder_.calls[1], "colour4f 1 0 0 0.2");
    EXPECT_EQ(recorder_.calls.size(), 8u);
}

// Index 5 is sent as table entry 5 scaled to 0..1, so 51 becomes 0.2. The flagged value is taken
// as an explicit colour. 256 + 5 gives the same entry as 5, so only the low byte picks the entry.
// The integer vertices are flipped as well, so 0 becomes 99, 99 becomes 0 and 50 becomes 49.
TEST_F(WindowTrianglesTest, GlFlatTrianglesTakeTableOrExplicitColours) {
    ds().glMode = true;
    ds().red[5] = 255;
    ds().green[5] = 0;
    ds().blue[5] = 51;
    const int xs[] = {1, 2, 3}, ys[] = {0, 99, 50}, cs[] = {5, 0x01FF0000, 256 + 5};
    plotlib::qqgour2d(state(), xs, ys, cs, 81);
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"begin 4", "colour3f 1 0 0.2", "vertex2i 1 99",
                                                         "colour3f 0 0 1", "vertex2i 2 0", "colour3f 1 0 0.2",
                                                         "vertex2i 3 49", "end"}));
}

// With the transparency buffer as the target, the GL window gets one span per row, as on a raster
// page. Row 11 lies halfway up the edges, so its right end is 15, and in the flat case its values
// are 2, halfway from 0 to 4, and 6, halfway from 8 to 4.
TEST_F(WindowTrianglesTest, TransparencyTargetAndGdiWindowsUseTheSpanWriters) {
    // GL window while the transparency buffer is the target: software rows.
    ds().glMode = true;
    ds().drawTarget = 2;
    const double xs[] = {10, 20, 10}, ys[] = {10, 10, 12}, zs[] = {0, 0, 0}, c[] = {0, 0, 0};
    plotlib::qqgour3d(state(), xs, ys, zs, c, c, c, 81);
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"span3d 10 20 10", "span3d 10 15 11", "span3d 10 10 12"}));
    // GDI window, flat triangle.
    recorder_.calls.clear();
    ds().glMode = false;
    const int xi[] = {10, 20, 10}, yi[] = {10, 10, 12}, ci[] = {0, 8, 4};
    plotlib::qqgour2d(state(), xi, yi, ci, 72);
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"span2d 10 20 10 0 8", "span2d 10 15 11 2 6",
                                                         "span2d 10 10 12 4 4"}));
}

}  // namespace

}  // namespace colour_triangles_test
