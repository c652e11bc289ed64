// Clipping to the axis window: the library's rectangle, the circle of polar
// systems, the device side on the raster page, PostScript and PDF, and the
// visibility tests of image cells.
#include "plotlib/axes/axis_clipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "plotlib/axes/axis_system.h"
#include "plotlib/axes/map_projections.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/raster/driver_state.h"
#include "tests/plotlib/axes/axis_fixture.h"

namespace axis_clipping_test {

namespace {

class AxisClippingTest : public axestest::AxisPlotTest {
protected:
    void clipRect(int& l, int& t, int& r, int& b) {
        const plotlib::LibraryState& s = state();
        l = s.clipXMin;
        t = s.clipYMin;
        r = s.clipXMax;
        b = s.clipYMax;
    }
    void grafDefault() {
        coretest::StdoutCapture quiet;
        plotlib::graf(0, 10, 0, 2, 0, 5, 0, 1);
    }
};

// With the default margin the window lies one unit inside the axis lines
// (494..2473, 400..1799 on the A4 landscape page); a wider margin is held
// to the page.
TEST_F(AxisClippingTest, WindowOfTheAxisSystemAndBack) {
    struct Case {
        int margin, originX;
        int l, t, r, b;
    } cases[] = {
        {-1, 494, 495, 401, 2472, 1798},
        {0, 494, 494, 400, 2473, 1799},
        {20, 494, 474, 380, 2493, 1819},
        {20, 10, 0, 380, 2009, 1819},       // left edge held at 0
        {400, 494, 94, 0, 2873, 2099},      // top and bottom held to the page
        {800, 1500, 700, 0, 2969, 2099},    // right edge held to the page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.margin) + " " + std::to_string(c.originX));
        openPlot("PPM");
        int l0, t0, r0, b0;
        clipRect(l0, t0, r0, b0);
        state().axis.clipMargin = c.margin;
        state().axis.axisOriginX = c.originX;
        grafDefault();
        ASSERT_EQ(state().level, 2);
        plotlib::qqclpwin(state(), 0);
        int l, t, r, b;
        clipRect(l, t, r, b);
        EXPECT_EQ(l, c.l);
        EXPECT_EQ(t, c.t);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(state().circleClip, 0);
        plotlib::qqclpwin(state(), 1);
        clipRect(l, t, r, b);
        EXPECT_EQ(l, l0);
        EXPECT_EQ(t, t0);
        EXPECT_EQ(r, r0);
        EXPECT_EQ(b, b0);
        closePlot();
    }
}

// The switches that keep the clipping rectangle as it is: a held window,
// an active 3-D axis plane (both calls only flush), and "no clipping".
TEST_F(AxisClippingTest, HeldWindowPlaneAndNoClipping) {
    openPlot("PPM");
    grafDefault();
    int l0, t0, r0, b0;
    clipRect(l0, t0, r0, b0);
    struct Case {
        int hold, plane, shape;
    } cases[] = {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hold * 100 + c.plane * 10 + c.shape);
        plotlib::LibraryState& s = state();
        s.clipHold = c.hold;
        s.axis.d3.planeActive = c.plane;
        s.clipShape = c.shape;
        plotlib::qqmove(s, 10, 10);
        plotlib::qqdraw(s, 20, 20);
        ASSERT_GT(s.pointCount, 0);
        plotlib::qqclpwin(s, 0);
        EXPECT_EQ(s.pointCount, 0);  // flushed
        int l, t, r, b;
        clipRect(l, t, r, b);
        EXPECT_EQ(l, l0);
        EXPECT_EQ(t, t0);
        EXPECT_EQ(r, r0);
        EXPECT_EQ(b, b0);
        EXPECT_EQ(s.circleClip, 0);
        plotlib::qqclpwin(s, 1);
        clipRect(l, t, r, b);
        EXPECT_EQ(l, l0);
        EXPECT_EQ(b, b0);
    }
    state().clipHold = 0;
    state().axis.d3.planeActive = 0;
    state().clipShape = 0;
    closePlot();
}

// Polar systems and the circle shape clip to the circle that the axis
// window set up; the reset call switches it off again.
TEST_F(AxisClippingTest, CircleOfPolarSystems) {
    openPlot("PPM");
    grafDefault();
    plotlib::LibraryState& s = state();
    struct Case {
        int kind, shape;
    } cases[] = {{1, 0}, {0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.shape);
        s.axis.axisKind = c.kind;
        s.clipShape = c.shape;
        plotlib::qqclpwin(s, 0);
        EXPECT_EQ(s.circleClip, 1);
        EXPECT_DOUBLE_EQ(s.clipCentreX, 494 + 990);
        EXPECT_DOUBLE_EQ(s.clipCentreY, 1799 - 700);
        EXPECT_DOUBLE_EQ(s.clipRadius, 699);
        plotlib::qqclpwin(s, 1);
        EXPECT_EQ(s.circleClip, 0);
    }
    s.axis.axisKind = 0;
    s.clipShape = 0;
    closePlot();
}

// On the raster page the driver gets the window in pixels, widened by the
// one unit of the default margin and then narrowed by one pixel.
TEST_F(AxisClippingTest, RasterDriverGetsThePixelRectangle) {
    openPlot("PPM");
    grafDefault();
    plotlib::LibraryState& s = state();
    const double scale = s.deviceScale;
    plotlib::qqclpwin(s, 0);
    const plotlib::DriverState* ds = plotlib::driverStateOf(s);
    ASSERT_NE(ds, nullptr);
    auto px = [&](int v) { return static_cast<int>(v * scale + 0.5); };
    EXPECT_EQ(ds->clipX1, px(494) + 1);
    EXPECT_EQ(ds->clipY1, px(400) + 1);
    EXPECT_EQ(ds->clipX2, px(2473) - 1);
    EXPECT_EQ(ds->clipY2, px(1799) - 1);
    EXPECT_TRUE(ds->clipSaved);
    plotlib::qqclpwin(s, 1);
    EXPECT_FALSE(plotlib::driverStateOf(s)->clipSaved);
    closePlot();
}

// Landscape PostScript: "initclip", the window turned onto the paper
// (top, left, bottom, right times the scale 3900 / 2099) and "clp"; the
// reset writes "initclip" alone. Ghostscript reads the file.
TEST_F(AxisClippingTest, PostScriptClipsAndGhostscriptReadsIt) {
    openPlot("POST");
    const std::string name = state().plotFileName;
    grafDefault();
    plotlib::LibraryState& s = state();
    plotlib::qqclpwin(s, 0);
    plotlib::qqmove(s, 0, 0);
    plotlib::qqdraw(s, 2969, 2099);
    plotlib::qqclpwin(s, 1);
    closePlot();
    std::string text = axestest::readFile(name);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    std::string words;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == ' ' && !words.empty() && words.back() == ' ')) words += text[i];
    const std::size_t set = words.find("initclip 745 920 3341 4593 clp ");
    EXPECT_NE(set, std::string::npos);
    EXPECT_NE(words.find("initclip ", set + 10), std::string::npos);
    if (!axestest::needed("gs")) GTEST_SKIP();
    const std::string cmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage " + name + " > gs.log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << axestest::readFile("gs.log");
    EXPECT_EQ(axestest::readFile("gs.log"), "");
}

// PDF: the clipping path goes into the page's content and is removed again;
// qpdf finds the file sound.
TEST_F(AxisClippingTest, PdfClipsAndQpdfChecksIt) {
    openPlot("PDF");
    const std::string name = state().plotFileName;
    grafDefault();
    plotlib::LibraryState& s = state();
    plotlib::qqclpwin(s, 0);
    plotlib::qqmove(s, 0, 0);
    plotlib::qqdraw(s, 2969, 2099);
    plotlib::qqclpwin(s, 1);
    closePlot();
    if (!axestest::needed("qpdf")) GTEST_SKIP();
    std::string cmd = "qpdf --check " + name + " > qpdf.log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << axestest::readFile("qpdf.log");
    cmd = "qpdf --qdf --object-streams=disable " + name + " plain.pdf > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string plain = axestest::readFile("plain.pdf");
    const std::size_t clip = plain.find("h W n");
    ASSERT_NE(clip, std::string::npos);
    // The clipping rectangle is saved and restored with the graphics state.
    EXPECT_NE(plain.rfind("q\n", clip), std::string::npos);
    EXPECT_NE(plain.find("Q\n", clip), std::string::npos);
}

TEST(CellBox, PointsAgainstABox) {
    struct Case {
        std::vector<double> x, y;
        int result;
    } cases[] = {
        {{0, 5}, {0, 0}, -1},       // one left, one right
        {{5, 6}, {0, 2}, 1},        // all right
        {{2, 3}, {-2, -5}, 1},      // all below
        {{0, 2}, {2, 5}, 1},        // all above, not all left
        {{0, 2}, {0, 5}, -1},       // one left, one above
        {{-1, -2}, {2, 3}, 1},      // all left (and above)
        {{2, 3}, {0, 0.5}, 0},      // inside
        {{1, 4}, {-1, 1}, 0},       // on the edges
        {{2, 5}, {0, 0}, -1},       // one inside, one right
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(plotlib::qqcelbox(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), 1, 4, -1, 1),
                  c.result);
    }
}

// Points on the far side of an azimuthal projection's visible hemisphere
// are outside.
TEST_F(AxisClippingTest, AzimuthalCellVisibility) {
    openPlot("PPM");
    {
        coretest::StdoutCapture quiet;
        plotlib::projct("ORTH");
    }
    plotlib::LibraryState& s = state();
    struct Case {
        std::vector<double> lon, lat;
        int result;
    } cases[] = {
        {{0, 10, -20}, {0, 30, -45}, 0},
        {{180, 150}, {0, 10}, 1},
        {{0, 180}, {0, 0}, 2},
        {{}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(plotlib::qqazichk(s, c.lon.data(), c.lat.data(), static_cast<int>(c.lon.size())),
                  c.result);
    }
    closePlot();
}

}  // namespace

}  // namespace axis_clipping_test
