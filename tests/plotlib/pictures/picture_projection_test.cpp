// Pictures through the axis systems: mapimg over map projections (cells as
// rectangles or triangle pairs, cells skipped outside the map, clipping to
// the axis window) and grfimg onto the plane of a 3-D axis system (one
// device pixel per picture pixel), with the warnings of both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plotlib/axes/axis_coordinates.h"
#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/plane_mapping.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/files/image_buffer.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/raster_fills.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/plotlib/screen/headless_screen.h"
#include "tests/support/display_tools.h"

namespace picture_projection_test {

namespace {

using coretest::StdoutCapture;

template <typename F>
std::string printed(F&& call) {
    StdoutCapture out;
    call();
    return out.text();
}

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The colour of picture pixel (c, r) in the test pictures: distinct for
// every pixel, never black (the page's background).
Rgb pictureColour(int c, int r) {
    return {static_cast<uint8_t>(40 + 50 * c), static_cast<uint8_t>(30 + 70 * r), static_cast<uint8_t>(200 - 10 * c)};
}

void putLe(std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// An uncompressed BMP, written here byte by byte: bottom row first, rows
// padded to four bytes, blue-green-red. `bits` other than 24 makes a header
// that the reader refuses.
std::string bmp(int w, int h, int bits = 24, int claimedWidth = 0, int claimedHeight = 0, bool topDown = false) {
    const int rowBytes = (3 * w + 3) / 4 * 4;
    std::string s = "BM";
    putLe(s, 54 + rowBytes * h, 4);
    putLe(s, 0, 4);
    putLe(s, 54, 4);
    putLe(s, 40, 4);
    putLe(s, static_cast<uint32_t>(claimedWidth != 0 ? claimedWidth : w), 4);
    putLe(s, static_cast<uint32_t>(claimedHeight != 0 ? claimedHeight : topDown ? -h : h), 4);
    putLe(s, 1, 2);
    putLe(s, static_cast<uint32_t>(bits), 2);
    putLe(s, 0, 4);
    putLe(s, rowBytes * h, 4);
    putLe(s, 2835, 4);
    putLe(s, 2835, 4);
    putLe(s, 0, 4);
    putLe(s, 0, 4);
    for (int k = 0; k < h; ++k) {
        const int r = topDown ? k : h - 1 - k;
        for (int c = 0; c < w; ++c) {
            const Rgb p = pictureColour(c, r);
            s.push_back(static_cast<char>(p.b));
            s.push_back(static_cast<char>(p.g));
            s.push_back(static_cast<char>(p.r));
        }
        s.append(static_cast<size_t>(rowBytes - 3 * w), '\0');
    }
    return s;
}

// What reaches a vector device as filled polygons: vertex count, device
// points and the colour set before each.
struct Polygon {
    int vertices;
    Rgb colour;
};

class PictureProjection : public coretest::PlotSession {
protected:
    void TearDown() override {
        plotlib::qqdspsnk(nullptr, nullptr);
        PlotSession::TearDown();
    }
    plotlib::LibraryState& st() { return state(); }

    // A true-colour raster page (or another device) of the default page.
    void open(const char* device, int width = 800, int height = 566) {
        plotlib::metafl(device);
        if (std::string(device) == "VIRT") {
            plotlib::window(0, 0, width, height);
            st().rasterColourMode = 1;
        }
        plotlib::grvini();
        plotlib::errmod("PROT", "OFF");
        ASSERT_EQ(st().level, 1);
    }
    // Solid fills reach a metafile device as one polygon each.
    void recordPolygons() {
        plotlib::qqselpat(st(), 16);
        plotlib::qqdspsnk(&PictureProjection::take, this);
    }

    Rgb pixel(int x, int y) {
        plotlib::qqflush(st());
        uint8_t p[3] = {1, 2, 3};
        plotlib::qqvrrow(st(), p, x, y, 1, 1, 1);
        return {p[0], p[1], p[2]};
    }
    // The device pixel of a map point.
    void devicePixel(double lon, double lat, int& px, int& py) {
        double x = 0, y = 0;
        plotlib::qqtrf2d(st(), lon, lat, x, y);
        plotlib::qqdevpnt(st(), x + st().originX, y + st().originY, px, py);
    }
    // Pixels of the page in one colour.
    int pixelsOf(Rgb colour) {
        plotlib::qqflush(st());
        const int w = st().windowWidth, h = st().windowHeight;
        std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 3);
        plotlib::qqvrrow(st(), rows.data(), 0, 0, w, h, 1);
        int n = 0;
        for (size_t i = 0; i < rows.size(); i += 3) n += Rgb{rows[i], rows[i + 1], rows[i + 2]} == colour;
        return n;
    }
    int colouredPixels() {
        plotlib::qqflush(st());
        const int w = st().windowWidth, h = st().windowHeight;
        std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 3);
        plotlib::qqvrrow(st(), rows.data(), 0, 0, w, h, 1);
        int n = 0;
        for (size_t i = 0; i < rows.size(); i += 3) n += (rows[i] | rows[i + 1] | rows[i + 2]) != 0;
        return n;
    }

    std::vector<Polygon> polygons;

private:
    static void take(void* self, const plotlib::DispatchRecord& r) {
        auto* t = static_cast<PictureProjection*>(self);
        if (r.colour) {
            t->colour_ = {static_cast<uint8_t>(r.red), static_cast<uint8_t>(r.green), static_cast<uint8_t>(r.blue)};
        } else if (r.op == 1) {
            t->polygons.push_back({static_cast<int>(r.x), t->colour_});
        }
    }
    Rgb colour_{0, 0, 0};
};

// Cells of cylindrical maps are rectangles unless the world file turns the
// picture; world maps always use triangle pairs. Every cell carries its own
// pixel's colour, row by row.
TEST_F(PictureProjection, CellShapesFollowRotationAndProjection) {
    write("p.bmp", bmp(3, 2));
    struct Case {
        const char* projection;
        double a2, a3;
        int vertices, perPixel;
    } cases[] = {
        {"CYLI", 0.0, 0.0, 4, 1},
        {"CYLI", 0.5, 0.0, 3, 2},
        {"CYLI", 0.0, -0.5, 3, 2},
        {"MERC", 0.0, 0.0, 4, 1},
        {"MOLL", 0.0, 0.0, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.projection) + " " + std::to_string(c.a2) + " " + std::to_string(c.a3));
        fresh_state();
        open("WMF");
        plotlib::projct(c.projection);
        plotlib::grafmp(-180, 180, -180, 90, -60, 60, -60, 30);
        ASSERT_EQ(st().level, 2);
        polygons.clear();
        recordPolygons();
        plotlib::mapimg("p.bmp", 20, c.a2, c.a3, -20, -20, 10);
        plotlib::qqdspsnk(nullptr, nullptr);
        ASSERT_EQ(polygons.size(), static_cast<size_t>(6 * c.perPixel));
        for (size_t i = 0; i < polygons.size(); ++i) {
            const int pixel = static_cast<int>(i) / c.perPixel;
            EXPECT_EQ(polygons[i].vertices, c.vertices) << i;
            EXPECT_EQ(polygons[i].colour, pictureColour(pixel % 3, pixel / 3)) << i;
        }
        plotlib::endgrf();
        plotlib::grvfin();
    }
}

// Cells wholly beyond the box of a world map are not drawn at all.
TEST_F(PictureProjection, CellsBeyondAWorldMapAreSkipped) {
    write("row.bmp", bmp(4, 1));
    struct Case {
        double xa, xe;
        int drawnCells;
    } cases[] = {
        // Cells -190..-110 (wholly left of the box), -110..-30, -30..50,
        // 50..130 (partly inside).
        {-90, 90, 3},
        {-180, 180, 4},
        {-20, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xa) + " " + std::to_string(c.xe));
        fresh_state();
        open("WMF");
        plotlib::projct("MOLL");
        plotlib::grafmp(c.xa, c.xe, c.xa, 10, -90, 90, -90, 30);
        ASSERT_EQ(st().level, 2);
        polygons.clear();
        recordPolygons();
        plotlib::mapimg("row.bmp", 80, 0, 0, -10, -150, 0);
        plotlib::qqdspsnk(nullptr, nullptr);
        EXPECT_EQ(polygons.size(), static_cast<size_t>(2 * c.drawnCells));
        plotlib::endgrf();
        plotlib::grvfin();
    }
}

// A hemisphere map draws the cells in front and skips those wholly on the
// far side of the visible radius.
TEST_F(PictureProjection, FarSideOfAHemisphereIsSkipped) {
    write("two.bmp", bmp(2, 1));
    open("VIRT");
    plotlib::projct("ORTH");
    plotlib::grafmp(-90, 90, -90, 30, -90, 90, -90, 30);
    // No clipping to the round frame, so that only the skip keeps the far
    // cell off the page. Cell 0: longitudes 40..100 (partly in front);
    // cell 1: 100..160 (wholly behind).
    st().clipShape = 1;
    plotlib::mapimg("two.bmp", 60, 0, 0, -10, 70, 0);
    EXPECT_GT(pixelsOf(pictureColour(0, 0)), 0);
    EXPECT_EQ(pixelsOf(pictureColour(1, 0)), 0);
    // Without the limit to the visible radius the far cell is drawn.
    plotlib::endgrf();
    plotlib::grafmp(-90, 90, -90, 30, -90, 90, -90, 30);
    st().axis.radiusClipOff = 1;
    plotlib::mapimg("two.bmp", 60, 0, 0, -10, 70, 0);
    EXPECT_GT(pixelsOf(pictureColour(1, 0)), 0);
    plotlib::endgrf();
    plotlib::grvfin();
}

// On the raster page each pixel's cell lands where the map puts its centre;
// cylindrical maps are cut at the axis window, and the clipping window is
// the page's again afterwards.
TEST_F(PictureProjection, PixelsOnTheRasterPageAndTheAxisWindow) {
    write("p.bmp", bmp(4, 2));
    open("VIRT");
    plotlib::projct("CYLI");
    // Longitudes -90..90 only: the picture spans -180..180.
    plotlib::grafmp(-90, 90, -90, 30, -90, 90, -90, 30);
    const int clip[4] = {st().clipXMin, st().clipYMin, st().clipXMax, st().clipYMax};
    plotlib::mapimg("p.bmp", 90, 0, 0, -90, -135, 45);
    EXPECT_EQ(st().clipXMin, clip[0]);
    EXPECT_EQ(st().clipYMin, clip[1]);
    EXPECT_EQ(st().clipXMax, clip[2]);
    EXPECT_EQ(st().clipYMax, clip[3]);
    struct Case {
        double lon, lat;
        bool inside;
        Rgb colour;
    } cases[] = {
        {-60, 45, true, pictureColour(1, 0)},   {60, 45, true, pictureColour(2, 0)},
        {-60, -45, true, pictureColour(1, 1)},  {60, -45, true, pictureColour(2, 1)},
        {-30, 20, true, pictureColour(1, 0)},   {30, -70, true, pictureColour(2, 1)},
        {-135, 45, false, Rgb{0, 0, 0}},         {135, -45, false, Rgb{0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lon) + " " + std::to_string(c.lat));
        int px = 0, py = 0;
        devicePixel(c.lon, c.lat, px, py);
        ASSERT_GE(px, 0);
        ASSERT_LT(px, st().windowWidth);
        EXPECT_EQ(pixel(px, py), c.colour);
    }
    plotlib::endgrf();
    plotlib::grvfin();
}

// A picture of many rows on a small map: each row is less than a pixel high,
// so that many of its cells' triangles lie on one pixel row. The cells
// beyond the axis window are cut there like all others, above and below it
// as well as beside it. (A world file's turn, however slight, makes the
// cells triangle pairs.)
TEST_F(PictureProjection, RowsThinnerThanAPixelStayInsideTheAxisWindow) {
    write("thin.bmp", bmp(4, 640));
    open("VIRT");
    plotlib::projct("CYLI");
    plotlib::grafmp(-90, 90, -90, 30, -30, 30, -30, 15);
    auto page = [&] {
        plotlib::qqflush(st());
        std::vector<uint8_t> rows(static_cast<size_t>(st().windowWidth) * st().windowHeight * 3);
        plotlib::qqvrrow(st(), rows.data(), 0, 0, st().windowWidth, st().windowHeight, 1);
        return rows;
    };
    const std::vector<uint8_t> axes = page();
    // Longitudes -120..120 in cells of 60 degrees, latitudes 40..-40 in rows
    // of 0.125 degrees: beyond the window on every side, but on the page.
    plotlib::mapimg("thin.bmp", 60, 0, 1e-9, -0.125, -90, 40 - 0.0625);
    const std::vector<uint8_t> painted = page();
    int left = 0, top = 0, right = 0, bottom = 0;
    devicePixel(-90, 30, left, top);
    devicePixel(90, -30, right, bottom);
    int inside = 0, outside = 0;
    for (int y = 0; y < st().windowHeight; ++y) {
        for (int x = 0; x < st().windowWidth; ++x) {
            const auto at = static_cast<std::ptrdiff_t>(3 * (static_cast<size_t>(y) * st().windowWidth + x));
            if (std::equal(painted.begin() + at, painted.begin() + at + 3, axes.begin() + at)) continue;
            // The window's edges may round to the pixel beside them.
            if (x < left - 1 || x > right + 1 || y < top - 1 || y > bottom + 1) {
                ++outside;
            } else {
                ++inside;
            }
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, (right - left) * (bottom - top) / 2);
    plotlib::endgrf();
    plotlib::grvfin();
}

// A failing read draws nothing and warns as ldimg does; so do a file that
// is no picture and one that is not there.
TEST_F(PictureProjection, ReaderFailuresAreWarnings) {
    write("deep.bmp", bmp(2, 2, 16));
    write("huge.bmp", bmp(2, 2, 24, 20000, 20000));
    // Far too wide for even one row to be allocated.
    write("wide.bmp", bmp(2, 2, 24, 2000000000, 1));
    write("text.bmp", "no picture at all\n");
    struct Case {
        const char* file;
        const char* warning;
    } cases[] = {
        {"missing.bmp", "Warning 36:"},
        {"text.bmp", "Warning 56:"},
        {"deep.bmp", "Syntax error in image file"},
        {"huge.bmp", "Warning 53:"},
        {"wide.bmp", "Warning 53:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fresh_state();
        open("WMF");
        plotlib::projct("CYLI");
        plotlib::grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
        polygons.clear();
        recordPolygons();
        const std::string text = printed([&] { plotlib::mapimg(c.file, 10, 0, 0, -10, 0, 0); });
        plotlib::qqdspsnk(nullptr, nullptr);
        EXPECT_NE(text.find(c.warning), std::string::npos) << text;
        EXPECT_NE(text.find("mapimg"), std::string::npos) << text;
        EXPECT_TRUE(polygons.empty());
        EXPECT_EQ(plotlib::imageBufferOf(st()), nullptr);
        plotlib::endgrf();
        plotlib::grvfin();

        fresh_state();
        open("VIRT");
        plotlib::graf3d(0, 10, 0, 2, 0, 10, 0, 2, 0, 10, 0, 2);
        plotlib::grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
        const int before = colouredPixels();
        const std::string text3d = printed([&] { plotlib::grfimg(c.file); });
        EXPECT_NE(text3d.find(c.warning), std::string::npos) << text3d;
        EXPECT_EQ(colouredPixels(), before);
        EXPECT_EQ(st().imageModeActive, 0);
        plotlib::grffin();
        plotlib::endgrf();
        plotlib::grvfin();
    }
}

// Where the plane of grfini puts the point (u, v) of its 2-D axis area, as a
// device pixel: through the same mapping that lines drawn in the plane take.
void planePixel(plotlib::LibraryState& st, double u, double v, int& px, int& py) {
    const auto& a = st.axis;
    double x = a.axisOriginX + st.originX + u * (a.axisLength[0] - 1.0);
    double y = a.axisOriginY + st.originY - v * (a.axisLength[1] - 1.0);
    plotlib::qqplane3(st, x, y);
    plotlib::qqdevpnt(st, x, y, px, py);
}

class PlanePicture : public PictureProjection {
protected:
    void open3d(const char* device = "VIRT") {
        open(device);
        st().axis.axesSuppressed = 1;
        plotlib::graf3d(0, 10, 0, 2, 0, 10, 0, 2, 0, 10, 0, 2);
        ASSERT_EQ(st().level, 3);
    }
};

TEST_F(PlanePicture, NeedsAPlaneAndAPixelDevice) {
    write("p.bmp", bmp(2, 2));
    open3d();
    EXPECT_NE(printed([] { plotlib::grfimg("p.bmp"); }).find("Warning 34:"), std::string::npos);
    EXPECT_EQ(colouredPixels(), 0);
    plotlib::endgrf();
    plotlib::grvfin();

    fresh_state();
    open3d("WMF");
    plotlib::grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
    recordPolygons();
    EXPECT_NE(printed([] { plotlib::grfimg("p.bmp"); }).find("Warning 40:"), std::string::npos);
    EXPECT_TRUE(polygons.empty());
    plotlib::grffin();
    plotlib::endgrf();
    plotlib::grvfin();
}

// Every picture pixel sets exactly the device pixel of its place on the
// plane; a picture one pixel wide or high keeps its pixels on the plane's
// first edge.
TEST_F(PlanePicture, OnePixelPerPicturePixel) {
    struct Case {
        int w, h;
        bool topDown;
    } cases[] = {{5, 3, false}, {1, 4, false}, {4, 1, false}, {1, 1, false}, {3, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        write("p.bmp", bmp(c.w, c.h, 24, 0, 0, c.topDown));
        fresh_state();
        open3d();
        st().originX = 40;
        st().originY = -25;
        plotlib::grfini(-1, -1, 1, 1, -0.8, 1, 0.9, 1, 0.2);
        ASSERT_EQ(st().level, 1);
        plotlib::grfimg("p.bmp");
        EXPECT_EQ(st().imageModeActive, 0);
        EXPECT_EQ(plotlib::imageBufferOf(st()), nullptr);
        EXPECT_EQ(colouredPixels(), c.w * c.h);
        for (int r = 0; r < c.h; ++r) {
            for (int col = 0; col < c.w; ++col) {
                int px = 0, py = 0;
                planePixel(st(), c.w > 1 ? col / (c.w - 1.0) : 0.0, c.h > 1 ? r / (c.h - 1.0) : 0.0, px, py);
                EXPECT_EQ(pixel(px, py), pictureColour(col, r)) << col << " " << r;
            }
        }
        plotlib::grffin();
        plotlib::endgrf();
        plotlib::grvfin();
    }
}

class ScreenPlanePicture : public screentest::HeadlessScreen {};

// On the screen the pixels go into the window; those beyond it are dropped.
TEST_F(ScreenPlanePicture, PixelsOfTheWindow) {
    write("p.bmp", bmp(4, 3));
    plotlib::metafl("XWIN");
    plotlib::window(0, 0, 400, 283);
    plotlib::grvini();
    plotlib::errmod("PROT", "OFF");
    state().axis.axesSuppressed = 1;
    plotlib::graf3d(0, 10, 0, 2, 0, 10, 0, 2, 0, 10, 0, 2);
    // The plane reaches far beyond the window on the right.
    plotlib::grfini(-1, -1, 1, 12, -1, 1, 12, 1, 0);
    plotlib::grfimg("p.bmp");
    plotlib::imgini();
    state().pixelFormat = 1;
    int inside = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            int px = 0, py = 0;
            planePixel(state(), c / 3.0, r / 2.0, px, py);
            if (px < 0 || px >= state().windowWidth || py < 0 || py >= state().windowHeight) continue;
            ++inside;
            unsigned char rgb[3] = {};
            plotlib::rpxrow(rgb, px, py, 1);
            EXPECT_EQ((Rgb{rgb[0], rgb[1], rgb[2]}), pictureColour(c, r)) << c << " " << r;
        }
    }
    state().pixelFormat = 0;
    plotlib::imgfin();
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, 12);
    plotlib::grffin();
    plotlib::endgrf();
    plotlib::grvfin();
}

// A picture over a world map, saved as PNG: an independent decoder finds the
// picture's colours at the cells' places.
TEST_F(PictureProjection, MapPictureAsPng) {
    constexpr int W = 36, H = 18;
    const int rowBytes = (3 * W + 3) / 4 * 4;
    std::string s = bmp(W, H);
    // A smooth field: red across, green down, blue fixed.
    auto colourAt = [](int c, int r) { return Rgb{static_cast<uint8_t>(c * 7), static_cast<uint8_t>(r * 14), 120}; };
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            const size_t at = 54 + static_cast<size_t>(H - 1 - r) * rowBytes + 3 * c;
            const Rgb p = colourAt(c, r);
            s[at] = static_cast<char>(p.b);
            s[at + 1] = static_cast<char>(p.g);
            s[at + 2] = static_cast<char>(p.r);
        }
    }
    write("world.bmp", s);
    open("VIRT");
    plotlib::projct("HAMM");
    plotlib::grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
    plotlib::mapimg("world.bmp", 10, 0, 0, -10, -175, 85);
    // Every cell covers the place of its centre: cells follow the curved
    // grid, with no gaps between them and no neighbour drawn over them
    // (the rows at the poles are too thin on the page to tell).
    int wrong = 0;
    for (int r = 1; r < H - 1; ++r) {
        for (int c = 0; c < W; ++c) {
            int px = 0, py = 0;
            devicePixel(-175 + 10 * c, 85 - 10 * r, px, py);
            if (!(pixel(px, py) == colourAt(c, r))) {
                ++wrong;
                ADD_FAILURE() << "cell " << c << " " << r;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    struct Probe {
        int c, r, px, py;
    } probes[] = {{18, 9, 0, 0}, {3, 9, 0, 0}, {27, 9, 0, 0}, {20, 15, 0, 0}};
    for (Probe& p : probes) devicePixel(-175 + 10 * p.c, 85 - 10 * p.r, p.px, p.py);
    plotlib::rpng("map.png");
    plotlib::endgrf();
    plotlib::grvfin();
    if (!testsupport::have("pngtopam") || !testsupport::have("pngcheck")) {
        if (std::getenv("CI") != nullptr) ADD_FAILURE() << "netpbm or pngcheck is not installed";
        GTEST_SKIP();
    }
    ASSERT_EQ(std::system("pngcheck -q map.png"), 0);
    ASSERT_EQ(std::system("pngtopam map.png > map.ppm"), 0);
    testsupport::Picture decoded;
    ASSERT_TRUE(testsupport::readPpm("map.ppm", decoded));
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.c) + " " + std::to_string(p.r));
        ASSERT_GE(p.px, 0);
        ASSERT_LT(p.px, decoded.width);
        const size_t at = 3 * (static_cast<size_t>(p.py) * decoded.width + p.px);
        EXPECT_EQ((Rgb{decoded.rgb[at], decoded.rgb[at + 1], decoded.rgb[at + 2]}), colourAt(p.c, p.r));
    }
}

}  // namespace

}  // namespace picture_projection_test
