// Filled triangles on the devices and the 3-D primitives: where the
// triangle's pixels go, the fan of a polygon, clipping against the box and
// the view, drawing with depth, outlines, markers and lines.
#include "plotlib/axes/triangle_output.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "plotlib/axes/depth_sort.h"
#include "plotlib/axes/ply_output.h"
#include "plotlib/axes/zbuffer.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/raster/raster_fills.h"
#include "tests/plotlib/axes/zbuffer_fixture.h"
#include "tests/support/plot_device.h"

namespace triangle_output_test {

namespace {

using zbuftest::printed;

// The values are built as red | green << 8 | blue << 16 | 1 << 24, the same packing as
// Strokes::take: kRed has red 255 and kBlue has blue 255.
constexpr plotlib::ColourValue kRed = 0x010000FF;
constexpr plotlib::ColourValue kBlue = 0x01FF0000;

plotlib::ColourValue pixelAt(plotlib::LibraryState& s, int x, int y) {
    plotlib::ColourValue c = 0;
    // With a last argument of 1 the packed colour is read; with 0, as in the interpolated-triangle
    // test, the pixel's colour index comes back instead.
    plotlib::qqvrpix(s, x, y, c, 1);
    return c;
}

// ---- qqfiltri ----

TEST(FilledTriangle, PostScriptRecordsItsPixelsAndTri) {
    // Device units are page units times the scale, plus the origin. In portrait, y is counted from
    // the bottom: 2970 - (200 + 20) = 2750. In landscape the output x is y + oy and the output y
    // is x + ox (220, 110). With rotation 2, y becomes 2100 - 220 = 1880. Halves round up: 101 *
    // 0.5 = 50.5 gives 51, and 1485 - 100.5 = 1384.5 gives 1385.
    struct Case {
        const char* what;
        int width, height, turned;
        double scale;
        int ox, oy;
        double x[3], y[3];
        const char* expected;
    } cases[] = {
        {"portrait: y from the bottom", 2100, 2970, 0, 1.0, 10, 20, {100, 300, 500}, {200, 400, 50},
         "0 0 255 f 110 2750 310 2550 510 2900 tri "},
        {"landscape: x and y exchanged", 2970, 2100, 0, 1.0, 10, 20, {100, 300, 500}, {200, 400, 50},
         "0 0 255 f 220 110 420 310 70 510 tri "},
        {"landscape kept upright", 2970, 2100, 2, 1.0, 10, 20, {100, 300, 500}, {200, 400, 50},
         "0 0 255 f 110 1880 310 1680 510 2030 tri "},
        {"rounded at halves", 2100, 2970, 0, 0.5, 0, 0, {101, 300, 3}, {201, 400, 1},
         "0 0 255 f 51 1385 150 1285 2 1485 tri "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::PlotDevice device(504, c.scale, c.width, c.height, 24);
        plotlib::LibraryState& s = device.state();
        s.originX = c.ox;
        s.originY = c.oy;
        s.pageRotation = static_cast<uint8_t>(c.turned);
        plotlib::qqfiltri(s, c.x, c.y, 0x01FF0000);
        // The record may still be buffered, so written and waiting output are compared together.
        EXPECT_EQ(device.written() + device.waiting(), c.expected);
        // On this device the fill colour stays current afterwards; on the raster page below the
        // earlier colour stays.
        EXPECT_EQ(s.currentColour, 0x01FF0000);
    }
}

class Triangles : public zbuftest::Session {};

// Shielded regions, an axis plane and the azimuthal or user projections
// send the triangle through the general polygon fill instead.
TEST_F(Triangles, GeneralFillWhereTheDeviceTriangleCannotGo) {
    struct Case {
        const char* what;
        int shields, plane, projection;
        bool tri;
    } cases[] = {{"plain", 0, 0, 0, true},           {"cylindrical map", 0, 0, 29, true},
                 {"shielded region", 1, 0, 0, false}, {"axis plane", 0, 1, 0, false},
                 {"azimuthal map", 0, 0, 30, false},  {"user projection", 0, 0, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useScreen(nullptr);
        plotlib::setfil("fill.ps");
        plotlib::filmod("DELETE");
        open("PS");
        plotlib::LibraryState& s = state();
        s.shields.shieldRegionCount = c.shields;
        s.axis.d3.planeActive = c.plane;
        s.axis.projectionCode = c.projection;
        const double x[3] = {1000, 1400, 1000}, y[3] = {800, 800, 1200};
        plotlib::qqfiltri(s, x, y, kRed);
        // The settings are reset before finishing, so grvfin and the next case run without them.
        s.shields.shieldRegionCount = 0;
        s.axis.d3.planeActive = 0;
        s.axis.projectionCode = 0;
        plotlib::grvfin();
        const std::string text = read("fill.ps");
        EXPECT_EQ(zbuftest::triRecords(text).size(), c.tri ? 1u : 0u);
        // The general fill leaves a path of the triangle's three corners.
        if (!c.tri && c.plane == 0) {
            EXPECT_NE(text.find(" u "), std::string::npos);
        }
    }
}

TEST_F(Triangles, RasterPagePixelsAndTheTurnedPage) {
    open("VIRT", 150, 100);
    plotlib::LibraryState& s = state();
    const int W = ds().pixelWidth, H = ds().pixelHeight;
    const double w = s.pageWidthDev, h = s.pageHeightDev;
    // The upper left half of the page.
    const double x[3] = {0, w, 0}, y[3] = {0, 0, h};
    plotlib::qqsetclr(s, 0x0100FF00);
    plotlib::qqfiltri(s, x, y, kRed);
    EXPECT_EQ(pixelAt(s, 3, 3), kRed);
    const plotlib::ColourValue background = pixelAt(s, W - 3, H - 3);
    EXPECT_NE(background, kRed);
    // The current colour stays, on the device too: a line drawn next is green.
    EXPECT_EQ(s.currentColour, 0x0100FF00);
    plotlib::qqmove(s, w * 0.9, h * 0.5);
    plotlib::qqdraw(s, w * 0.9, h * 0.9);
    plotlib::qqflush(s);
    // x is rounded to the column of the line at 0.9 w; y is 0.7 h, the middle of the segment from
    // 0.5 h to 0.9 h.
    const int lineX = static_cast<int>(w * 0.9 * s.deviceScale + 0.5), lineY = static_cast<int>(h * 0.7 * s.deviceScale);
    EXPECT_EQ(pixelAt(s, lineX, lineY), 0x0100FF00);

    // On a turned page x comes from y and y from the page width minus x:
    // a triangle in the upper right corner lands in the upper left one.
    plotlib::erase();
    s.pageRotation = 1;
    // With x' = y and y' = w - x, the corners (w, 0), (w - 0.3h, 0) and (w, 0.3h) map to (0, 0),
    // (0, 0.3h) and (0.3h, 0), near the origin pixel.
    const double tx[3] = {w, w - 0.3 * h, w}, ty[3] = {0, 0, 0.3 * h};
    plotlib::qqfiltri(s, tx, ty, kBlue);
    // Rotation is reset before the pixels are read and before finishing.
    s.pageRotation = 0;
    EXPECT_EQ(pixelAt(s, 2, 2), kBlue);
    EXPECT_NE(pixelAt(s, W - 3, 2), kBlue);
    plotlib::grvfin();
}

// ---- the 3-D polygon ----

// Indices of the projected vertices nearest to the corners of each "tri".
std::vector<std::array<int, 3>> fanOf(const std::string& text, const std::vector<std::array<double, 2>>& corners) {
    std::vector<std::array<int, 3>> out;
    for (const auto& r : zbuftest::triRecords(text)) {
        std::array<int, 3> t{};
        for (int k = 0; k < 3; ++k) {
            double best = 1e300;
            for (std::size_t v = 0; v < corners.size(); ++v) {
                const double dx = r[2 * k] - corners[v][0], dy = r[2 * k + 1] - corners[v][1];
                if (dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    t[k] = static_cast<int>(v) + 1;
                }
            }
        }
        out.push_back(t);
    }
    return out;
}

// Vertex 1 is in every triangle and the others follow in pairs, 1-2-3, 1-4-3, 1-4-5 and so on: n
// vertices give n - 2 triangles.
TEST_F(Triangles, PolygonIsFilledAsAFan) {
    struct Case {
        int n;
        std::vector<std::array<int, 3>> fan;
    } cases[] = {{3, {{1, 2, 3}}},
                 {5, {{1, 2, 3}, {1, 4, 3}, {1, 4, 5}}},
                 {8, {{1, 2, 3}, {1, 4, 3}, {1, 4, 5}, {1, 6, 5}, {1, 6, 7}, {1, 8, 7}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        useScreen(nullptr);
        plotlib::setfil("fan.ps");
        plotlib::filmod("DELETE");
        open("PS");
        plotlib::LibraryState& s = state();
        ASSERT_GT(s.pageWidthDev, s.pageHeightDev);  // landscape: x and y exchanged
        zbuftest::setView(s, 1485, 1050, 900);
        double x[8], y[8], z[8];
        std::vector<std::array<double, 2>> corners;
        for (int k = 0; k < c.n; ++k) {
            // A regular n-gon of radius 0.8 in the plane y = 0, starting at the top, z = 0.8.
            const double a = 1.5707963 + 6.2831853 * k / c.n;
            x[k] = 0.8 * std::cos(a);
            y[k] = 0.0;
            z[k] = 0.8 * std::sin(a);
            double px, py, depth;
            zbuftest::project(s, x[k], y[k], z[k], px, py, depth);
            // The page is landscape, so the recorded x is the projected y; the pair is swapped to
            // compare.
            corners.push_back({py * s.deviceScale, px * s.deviceScale});
        }
        plotlib::qqpol3d(s, x, y, z, nullptr, nullptr, nullptr, c.n, kRed);
        plotlib::grvfin();
        EXPECT_EQ(fanOf(read("fan.ps"), corners), c.fan);
    }
}

// The box ends at 1: a corner at 1.0 counts as inside, and one at 1.5 is outside. Clip mode 0 cuts
// the polygon at the box, so a crossing triangle becomes a quadrilateral drawn as two triangles.
// Mode 2 leaves the box alone but drops a polygon with a corner behind the view point. Mode 1
// drops one with a corner outside the view volume.
TEST_F(Triangles, PolygonsAreClippedOrDropped) {
    struct Case {
        const char* what;
        int clipMode;
        double x[3], y[3], z[3];
        std::size_t triangles;
    } cases[] = {
        {"inside", 0, {-0.5, 0.5, 0}, {0, 0, 0}, {0, 0, 0.5}, 1},
        {"corner on a face is inside", 0, {-0.5, 1.0, 0}, {0, 0, 0}, {0, 0, 0.5}, 1},
        {"crossing one face: a quadrilateral", 0, {-0.5, 1.5, 0}, {0, 0, 0}, {0, 0, 0.5}, 2},
        {"wholly outside", 0, {1.5, 2.5, 2}, {0, 0, 0}, {0, 0, 0.5}, 0},
        {"outside the box, not clipped", 2, {-0.5, 1.5, 0}, {0, 0, 0}, {0, 0, 0.5}, 1},
        {"a corner behind the view point", 2, {-0.5, 0.5, 8}, {0, 0, -10}, {0, 0, 8}, 0},
        {"a corner outside the view volume", 1, {-0.5, 0.5, 0}, {0, 0, 0}, {0, 0, 40}, 0},
        {"inside the view volume", 1, {-0.5, 0.5, 0}, {0, 0, 0}, {0, 0, 0.5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useScreen(nullptr);
        plotlib::setfil("clip.ps");
        plotlib::filmod("DELETE");
        open("PS");
        plotlib::LibraryState& s = state();
        zbuftest::setView(s, 1485, 1050, 900);
        s.axis.d3.clipMode3d = c.clipMode;
        plotlib::qqpol3d(s, c.x, c.y, c.z, nullptr, nullptr, nullptr, 3, kRed);
        plotlib::grvfin();
        EXPECT_EQ(zbuftest::triRecords(read("clip.ps")).size(), c.triangles);
    }
}

// A polygon clipped away is not collected for the depth sort; the PLY
// collection has it already, unclipped, in user coordinates.
TEST_F(Triangles, ClippedAwayPolygonReachesOnlyThePlyCollection) {
    open("VIRT");
    plotlib::LibraryState& s = state();
    zbuftest::setView(s, 1485, 1050, 900);
    // The PLY collection is switched on before any polygon is drawn.
    s.plyOutput = 1;
    int result = 0;
    // Starts the depth-sort collection that qqsrtctl counts below.
    plotlib::qqdepout(s, 0, 0, result);
    const double out[3] = {1.5, 2.5, 2.0}, zero[3] = {0, 0, 0}, z[3] = {0, 0, 0.5};
    plotlib::qqpol3d(s, out, zero, z, nullptr, nullptr, nullptr, 3, kRed);
    int count = -1;
    // Reports how many polygons the depth sort holds; the first polygon lies wholly outside the
    // box, so the count is 0.
    plotlib::qqsrtctl(s, 3, 0, count);
    EXPECT_EQ(count, 0);
    const double in[3] = {-0.5, 0.5, 0.0};
    plotlib::qqpol3d(s, in, zero, z, nullptr, nullptr, nullptr, 3, kRed);
    plotlib::qqsrtctl(s, 3, 0, count);
    EXPECT_EQ(count, 1);
    const plotlib::PlyCollector* ply = plotlib::plyCollectorOf(s);
    ASSERT_NE(ply, nullptr);
    // Both polygons, the clipped-away one included, are in the PLY collection.
    EXPECT_EQ(ply->faceCount, 2);
    // Box 1.5 on an axis of 0..10 over a box of 2 is the user value 12.5.
    EXPECT_FLOAT_EQ(ply->vertexX[0], 12.5f);
    EXPECT_FLOAT_EQ(ply->vertexZ[2], 7.5f);
    EXPECT_EQ(ply->vertexRed[0], 255);
    EXPECT_EQ(ply->vertexBlue[0], 0);
    plotlib::grvfin();
    // Finishing releases both the PLY collector and the sort buffer.
    EXPECT_EQ(plotlib::plyCollectorOf(s), nullptr);
    EXPECT_EQ(s.driverRecords[plotlib::kPolySortBuffer], nullptr);
}

// With the z-buffer the nearer of two overlapping squares shows whatever
// the order; in image mode alone the later one does.
TEST_F(Triangles, DepthDecidesUnderTheZBuffer) {
    struct Case {
        bool zbuffer;
        bool nearFirst;
        plotlib::ColourValue seen;
    } cases[] = {{true, true, kRed}, {true, false, kRed}, {false, true, kBlue}, {false, false, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zbuffer << c.nearFirst);
        useScreen(nullptr);
        open("VIRT", 200, 150);
        plotlib::LibraryState& s = state();
        // The view point is centred on the page, so the middle of the squares projects to the
        // centre pixel.
        zbuftest::setView(s, s.pageWidthDev / 2.0, s.pageHeightDev / 2.0, s.pageHeightDev / 2.0);
        if (c.zbuffer)
            ASSERT_EQ(plotlib::zbfini(), 0);
        else
            plotlib::imgini();
        // The near square (y = -0.5, red) and the far one (y = 0.5, blue).
        const double x[4] = {-0.9, 0.9, 0.9, -0.9}, z[4] = {-0.9, -0.9, 0.9, 0.9};
        const double yn[4] = {-0.5, -0.5, -0.5, -0.5}, yf[4] = {0.5, 0.5, 0.5, 0.5};
        // Per-vertex colours: the near square is given (1, 0, 0) and the far one (0, 0, 1), which
        // agrees with its fill colour.
        const double one[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
        auto nearSquare = [&] { plotlib::qqpol3d(s, x, yn, z, one, none, none, 4, kRed); };
        auto farSquare = [&] { plotlib::qqpol3d(s, x, yf, z, none, none, one, 4, kBlue); };
        if (c.nearFirst) {
            nearSquare();
            farSquare();
        } else {
            farSquare();
            nearSquare();
        }
        const int cx = static_cast<int>(s.pageWidthDev / 2.0 * s.deviceScale);
        const int cy = static_cast<int>(s.pageHeightDev / 2.0 * s.deviceScale);
        EXPECT_EQ(pixelAt(s, cx, cy), c.seen);
        if (c.zbuffer) {
            // Once the depths are cleared the far square covers the near one.
            int status = -1;
            // Option 2 clears the stored depths, so the far square drawn next passes the test over
            // the red pixels.
            plotlib::qqzbuf(s, 2, status);
            farSquare();
            EXPECT_EQ(pixelAt(s, cx, cy), kBlue);
        }
        plotlib::grvfin();
    }
}

// ---- outlines, markers and lines through the device layer ----

struct Segment {
    double x1, y1, x2, y2;
};

// Registers a sink for the device layer's records and rebuilds the drawn segments and their
// colours from them.
class Strokes : public zbuftest::Session {
protected:
    void SetUp() override {
        zbuftest::Session::SetUp();
        // this is passed as the context that take casts back.
        plotlib::qqdspsnk(&Strokes::take, this);
    }
    void TearDown() override {
        // The sink is removed before the session ends, so no record reaches a fixture that is
        // being torn down.
        plotlib::qqdspsnk(nullptr, nullptr);
        zbuftest::Session::TearDown();
    }
    // A colour record only changes the current colour. A record with op 2 adds a segment from the
    // last point to its own point. Every other record just moves the last point.
    static void take(void* context, const plotlib::DispatchRecord& r) {
        auto* self = static_cast<Strokes*>(context);
        if (r.colour) {
            self->current = r.red | r.green << 8 | r.blue << 16 | 1 << 24;
            self->colours.push_back(self->current);
            return;
        }
        if (r.op == 2) {
            self->segments.push_back({self->lastX, self->lastY, r.x, r.y});
            self->segmentColours.push_back(self->current);
        }
        self->lastX = r.x;
        self->lastY = r.y;
    }
    // The segments drawn in one colour.
    std::vector<Segment> segmentsIn(plotlib::ColourValue colour) const {
        std::vector<Segment> out;
        for (std::size_t i = 0; i < segments.size(); ++i)
            if (segmentColours[i] == colour) out.push_back(segments[i]);
        return out;
    }
    // SVG device points are the page points times the device scale.
    void openSvg() {
        plotlib::setfil("strokes.svg");
        plotlib::filmod("DELETE");
        open("SVG", 800, 600);
        zbuftest::setView(state(), 1485, 1050, 900);
        segments.clear();
        segmentColours.clear();
        colours.clear();
    }
    // The device segment of two box points.
    Segment expected(double x1, double y1, double z1, double x2, double y2, double z2) {
        double a, b, c, d, depth;
        zbuftest::project(state(), x1, y1, z1, a, b, depth);
        zbuftest::project(state(), x2, y2, z2, c, d, depth);
        const double k = state().deviceScale;
        return {a * k, b * k, c * k, d * k};
    }
    static void expectSegments(const std::vector<Segment>& got, const std::vector<Segment>& want) {
        // The counts must match before any coordinates are compared.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(got[i].x1, want[i].x1, 1e-6);
            EXPECT_NEAR(got[i].y1, want[i].y1, 1e-6);
            EXPECT_NEAR(got[i].x2, want[i].x2, 1e-6);
            EXPECT_NEAR(got[i].y2, want[i].y2, 1e-6);
        }
    }
    std::vector<Segment> segments;
    std::vector<plotlib::ColourValue> segmentColours;
    std::vector<plotlib::ColourValue> colours;
    plotlib::ColourValue current = 0;
    double lastX = 0, lastY = 0;
};

TEST_F(Strokes, PolygonOutlineWholeOrOneEdge) {
    const double x[4] = {-0.5, 0.5, 0.5, -0.5}, y[4] = {0, 0, 0, 0}, z[4] = {-0.5, -0.5, 0.5, 0.5};
    struct Case {
        int edge;
        std::vector<std::array<int, 2>> edges;
    } cases[] = {{0, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}}, {2, {{1, 2}}}, {4, {{3, 0}}}, {5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        useScreen(nullptr);
        openSvg();
        plotlib::LibraryState& s = state();
        s.surfaceOutline = 1;
        s.outlineEdge = c.edge;
        s.outlineColour = 0x0100FF00;
        plotlib::qqpol3d(s, x, y, z, nullptr, nullptr, nullptr, 4, kRed);
        // The fill (the general polygon fill on SVG) is red; the outline
        // comes in the outline colour, after it.
        std::vector<Segment> want;
        for (const auto& e : c.edges) want.push_back(expected(x[e[0]], y[e[0]], z[e[0]], x[e[1]], y[e[1]], z[e[1]]));
        expectSegments(segmentsIn(0x0100FF00), want);
        EXPECT_FALSE(segmentsIn(kRed).empty());
        plotlib::grvfin();
    }
}

TEST_F(Strokes, OutlineOf3dPolygonIsClippedToTheBox) {
    openSvg();
    plotlib::LibraryState& s = state();
    const double x[3] = {0, 2, 0}, y[3] = {0, 0, 0}, z[3] = {0, 0, 0.8};
    plotlib::qqout3d(s, x, y, z, 3, kBlue);
    plotlib::qqflush(s);
    // The edge from x = 0 to x = 2 is cut at (1, 0, 0). The edge from (2, 0, 0) to (0, 0, 0.8)
    // enters the box at x = 1, where z = 0.4.
    expectSegments(segments, {expected(0, 0, 0, 1, 0, 0), expected(1, 0, 0.4, 0, 0, 0.8), expected(0, 0, 0.8, 0, 0, 0)});
    // After the outline, the outline colour is the current colour.
    EXPECT_EQ(s.currentColour, kBlue);

    // While the depth sort collects, outlines wait for it.
    segments.clear();
    int result = 0;
    plotlib::qqdepout(s, 0, 0, result);
    plotlib::qqout3d(s, x, y, z, 3, kBlue);
    plotlib::qqflush(s);
    // Outlines drawn while the depth sort collects wait for it; nothing reaches the device here.
    EXPECT_TRUE(segments.empty());
    plotlib::grvfin();
}

TEST_F(Strokes, MarkerCrossesHaveAnOddHalfSize) {
    struct Case {
        int symbolSize, half;
    } cases[] = {{20, 5}, {25, 5}, {30, 7}, {3, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbolSize);
        useScreen(nullptr);
        openSvg();
        plotlib::LibraryState& s = state();
        s.symbolSize = c.symbolSize;
        const double x[2] = {0.2, 1.5}, y[2] = {0.1, 0}, z[2] = {-0.3, 0};
        const plotlib::ColourValue colours2[2] = {kRed, kBlue};
        plotlib::qqmrk3d(s, x, y, z, colours2, 2);  // the second point lies outside the box
        plotlib::qqflush(s);
        double px, py, depth;
        zbuftest::project(s, x[0], y[0], z[0], px, py, depth);
        const double k = s.deviceScale, q = c.half;
        // One horizontal and one vertical stroke through the projected point, each reaching q page
        // units to either side; the second point, at x = 1.5, draws nothing.
        expectSegments(segments, {{(px - q) * k, py * k, (px + q) * k, py * k}, {px * k, (py - q) * k, px * k, (py + q) * k}});
        plotlib::grvfin();
    }
}

// A line with depth: clipped to the box, drawn into the image with its
// depths; nothing of a line wholly outside.
TEST_F(Triangles, LineWithDepth) {
    open("VIRT", 200, 150);
    plotlib::LibraryState& s = state();
    zbuftest::setView(s, s.pageWidthDev / 2.0, s.pageHeightDev / 2.0, s.pageHeightDev / 2.0);
    ASSERT_EQ(plotlib::zbfini(), 0);
    plotlib::DriverState& d = ds();
    // The line lies wholly outside the box, so every depth keeps the value 2.0 that zbfini left.
    plotlib::qqzlin3d(s, 2.0, 0, 0, 3.0, 0, 0, kRed);
    for (int k = 0; k < d.pixelWidth * d.pixelHeight; ++k) ASSERT_EQ(d.depthBuffer[k], 2.0f);
    plotlib::qqzlin3d(s, -3.0, 0, 0, 3.0, 0, 0, kRed);
    double px, py, depth;
    zbuftest::project(s, 0, 0, 0, px, py, depth);
    // The line passes the centre's pixel column within a pixel of it.
    const int ix = static_cast<int>(px * s.deviceScale + 0.5), iy = static_cast<int>(py * s.deviceScale + 0.5);
    int hit = -1;
    for (int dy = -1; dy <= 1; ++dy)
        if (pixelAt(s, ix, iy + dy) == kRed) hit = iy + dy;
    ASSERT_NE(hit, -1);
    // The depth stored at the hit pixel matches the projected depth of the centre within 0.01.
    EXPECT_NEAR(d.depthBuffer[hit * d.pixelWidth + ix], depth, 0.01);
    // The ends beyond the box are not drawn.
    double ex, ey;
    zbuftest::project(s, 1.5, 0, 0, ex, ey, depth);
    const int bx = static_cast<int>(ex * s.deviceScale + 0.5), by = static_cast<int>(ey * s.deviceScale + 0.5);
    // The point is on the page, so the test checks clipping and not the page bounds.
    ASSERT_TRUE(bx >= 0 && bx < d.pixelWidth && by >= 0 && by < d.pixelHeight);
    EXPECT_NE(pixelAt(s, bx, by), kRed);
    plotlib::grvfin();
}

// The colour-interpolated triangles of page coordinates in image mode.
TEST_F(Triangles, ColourInterpolatedTrianglesInTheImage) {
    open("VIRT", 200, 150);
    plotlib::LibraryState& s = state();
    // Image mode is opened before the interpolated triangles and closed with imgfin before grvfin.
    plotlib::imgini();
    const double w = s.pageWidthDev, h = s.pageHeightDev, k = s.deviceScale;
    const double x[3] = {0, w, 0}, y[3] = {0, 0, h};
    const plotlib::ColourValue flat[3] = {kBlue, kBlue, kBlue};
    plotlib::qqtrigr3(s, x, y, flat);
    const int ax = static_cast<int>(0.1 * w * k), ay = static_cast<int>(0.1 * h * k);
    EXPECT_EQ(pixelAt(s, ax, ay), kBlue);
    const double x2[3] = {w, w, 0}, y2[3] = {0, h, h};
    const int index = 2;
    // qqtrigr2 takes colour indices; here all three vertices use index 2.
    const plotlib::ColourValue same[3] = {index, index, index};
    plotlib::qqtrigr2(s, x2, y2, same);
    plotlib::ColourValue got = 0;
    // Mode 0 reads back the index, which must be 2.
    plotlib::qqvrpix(s, static_cast<int>(0.9 * w * k), static_cast<int>(0.9 * h * k), got, 0);
    EXPECT_EQ(got, index);
    // The second triangle leaves the first one's pixel blue.
    EXPECT_EQ(pixelAt(s, ax, ay), kBlue);
    plotlib::imgfin();
    plotlib::grvfin();
}

}  // namespace

}  // namespace triangle_output_test
