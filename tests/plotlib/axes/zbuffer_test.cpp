// The z-buffer's life cycle on every kind of device, its image on PostScript
// and PDF pages, and the nesting of the off-screen buffer.
#include "plotlib/axes/zbuffer.h"

#include <gtest/gtest.h>

#include <string>

#include "plotlib/axes/triangle_output.h"
#include "plotlib/draw/offscreen_buffer.h"
#include "plotlib/files/pdf_writer.h"
#include "plotlib/raster/colour_triangles.h"
#include "plotlib/raster/driver_state.h"
#include "tests/plotlib/axes/zbuffer_fixture.h"

namespace zbuffer_test {

namespace {

using zbuftest::printed;

// Each test opens its plots through Session::open, which makes the window size the picture size
// and asserts that the plot reached level 1.
class ZBuffer : public zbuftest::Session {};

TEST_F(ZBuffer, RefusedWhereThereAreNoPixels) {
    struct Case {
        const char* device;
        int result;
        bool warned;
    } cases[] = {{"SVG", 1, true}, {"CGM", 1, true}, {"HPGL", 1, true}, {"GRMT", 1, true},
                 {"XWIN", 0, false}, {"VIRT", 0, false}, {"PNG", 0, false}};
    // Every case opens and ends its own plot, so the flags checked after zbfini come only from
    // that call: a refused start (result 1, warning 40) must leave both at 0, and an accepted one
    // must set both to 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        useScreen(nullptr);
        open(c.device);
        int result = -1;
        const std::string out = printed([&] { result = plotlib::zbfini(); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out.find("Warning 40: File format and output device are incompatible in zbfini") != std::string::npos,
                  c.warned)
            << out;
        EXPECT_EQ(state().zBufferActive, c.result == 0 ? 1 : 0);
        EXPECT_EQ(state().imageModeActive, c.result == 0 ? 1 : 0);
        // grvfin ends a z-buffer that is still on, without a warning.
        EXPECT_EQ(printed([] { plotlib::grvfin(); }).find("<<<< Warning"), std::string::npos);
        EXPECT_EQ(state().zBufferActive, 0);
        EXPECT_EQ(state().imageModeActive, 0);
    }
}

TEST_F(ZBuffer, SecondBeginAndSecondEndAreRefused) {
    open("VIRT");
    ASSERT_EQ(plotlib::zbfini(), 0);
    // The driver record is kept by reference, so the check after zbffin sees the pointer that
    // zbffin leaves in this same record.
    plotlib::DriverState& d = ds();
    ASSERT_NE(d.depthBuffer, nullptr);
    int result = -1;
    std::string out = printed([&] { result = plotlib::zbfini(); });
    EXPECT_EQ(result, 1);
    EXPECT_NE(out.find("Warning 120: z-buffer is already in use in zbfini!"), std::string::npos) << out;
    EXPECT_EQ(state().zBufferActive, 1);

    // An end after a begin prints nothing at all; the whole output is compared with the empty
    // string, not only searched for a warning.
    EXPECT_EQ(printed([] { plotlib::zbffin(); }), "");
    EXPECT_EQ(state().zBufferActive, 0);
    EXPECT_EQ(state().zBufferImage, 0);
    EXPECT_EQ(d.depthBuffer, nullptr);
    out = printed([] { plotlib::zbffin(); });
    EXPECT_NE(out.find("Warning 115: No initialization of z-buffer in zbffin!"), std::string::npos) << out;

    // Outside a plot both are refused by their level.
    plotlib::grvfin();
    // The return value is checked inside the captured call, while the warning text is read from
    // its output.
    EXPECT_NE(printed([] { EXPECT_EQ(plotlib::zbfini(), 1); }).find("Warning 3:"), std::string::npos);
    EXPECT_NE(printed([] { plotlib::zbffin(); }).find("Warning 3:"), std::string::npos);
}

TEST_F(ZBuffer, ClearResetsEveryDepth) {
    open("VIRT", 60, 40);
    plotlib::LibraryState& s = state();
    int status = -1;
    // Mode 2 before any zbfini is refused with status 1 and warning 115, the same warning zbffin
    // gives.
    std::string out = printed([&] { plotlib::qqzbuf(s, 2, status); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("Warning 115: No initialization of z-buffer"), std::string::npos) << out;

    ASSERT_EQ(plotlib::zbfini(), 0);
    plotlib::DriverState& d = ds();
    // Flat triangle at depth 0.25 over (0,0), (50,0), (0,30): pixel (5,5) lies inside because 5/50
    // + 5/30 < 1, so its depth sits at index 5 * pixelWidth + 5.
    const double xs[3] = {0, 50, 0}, ys[3] = {0, 0, 30}, zs[3] = {0.25, 0.25, 0.25};
    const double c[3] = {1, 0, 0};
    plotlib::qqgour3d(s, xs, ys, zs, c, c, c, s.deviceCode);
    ASSERT_FLOAT_EQ(d.depthBuffer[5 * d.pixelWidth + 5], 0.25f);
    plotlib::qqzbuf(s, 2, status);
    EXPECT_EQ(status, 0);
    // After mode 2, every one of the pixelWidth * pixelHeight depths must equal 2.0, not only
    // those the triangle covered.
    for (int k = 0; k < d.pixelWidth * d.pixelHeight; ++k) ASSERT_EQ(d.depthBuffer[k], 2.0f) << k;
    plotlib::grvfin();
}

// On PostScript and PDF pages the z-buffer draws into an image of the page
// whose size follows the device scale; the former picture size returns.
TEST_F(ZBuffer, ImageOfPostScriptAndPdfPages) {
    struct Case {
        const char* device;
        double factor;
    } cases[] = {{"PS", 0.1417322834645669}, {"EPS", 0.1417322834645669}, {"POST", 0.1417322834645669},
                 {"PDF", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        useScreen(nullptr);
        plotlib::filmod("DELETE");
        open(c.device, 320, 240);
        plotlib::LibraryState& s = state();
        // Picture size before zbfini, kept to check that zbffin brings it back.
        const int width = s.windowWidth, height = s.windowHeight;
        ASSERT_EQ(plotlib::zbfini(), 0);
        // Adding 0.5 before the int cast rounds the positive size to the nearest integer; for PS
        // the expected image scale is 1.5 * 0.1417322834645669 = 0.21259842519685035.
        EXPECT_EQ(s.windowWidth, static_cast<int>(s.deviceScale * 1.5 * s.pageWidthDev * c.factor + 0.5));
        EXPECT_EQ(s.windowHeight, static_cast<int>(s.deviceScale * 1.5 * s.pageHeightDev * c.factor + 0.5));
        EXPECT_DOUBLE_EQ(s.imageScale, 1.5 * c.factor);
        EXPECT_EQ(s.imageModeActive, 1);
        // Device code 511 picks the cases that also check the PDF writer's image mask.
        const bool pdf = s.deviceCode == 511;
        if (pdf) {
            EXPECT_EQ(plotlib::pdfStateOf(s)->imageMask, 1);
        }
        // The depth buffer has the image's size.
        ASSERT_NE(plotlib::driverStateOf(s), nullptr);
        // The depth buffer follows the changed window width, not the 320 pixels asked for at open.
        EXPECT_EQ(plotlib::driverStateOf(s)->pixelWidth, s.windowWidth);
        plotlib::zbffin();
        EXPECT_EQ(s.windowWidth, width);
        EXPECT_EQ(s.windowHeight, height);
        EXPECT_DOUBLE_EQ(s.imageScale, 1.0);
        EXPECT_EQ(s.imageModeActive, 0);
        if (pdf) {
            EXPECT_EQ(plotlib::pdfStateOf(s)->imageMask, 0);
        }
        plotlib::grvfin();
    }
}

// What a z-buffered PostScript or PDF page holds is read by ghostscript and
// qpdf: the image with white transparent, and flat triangles beside it.
TEST_F(ZBuffer, PostScriptAndPdfFilesAreReadable) {
    // Both tools are required before either device runs, so a machine lacking one skips or fails
    // the whole test.
    ZBUF_NEED_TOOL("gs");
    ZBUF_NEED_TOOL("qpdf");
    for (const char* device : {"PS", "PDF"}) {
        SCOPED_TRACE(device);
        useScreen(nullptr);
        // The second letter tells "PS" from "PDF", both for the file extension and for the checks
        // below.
        const std::string name = std::string("zbuf.") + (device[1] == 'S' ? "ps" : "pdf");
        plotlib::setfil(name.c_str());
        open(device);
        plotlib::LibraryState& s = state();
        // View centred on the page, with half the page height as the projection scale.
        zbuftest::setView(s, s.pageWidthDev / 2.0, s.pageHeightDev / 2.0, s.pageHeightDev / 2.0);
        const double t1[3] = {100, 900, 100}, t2[3] = {100, 100, 700};
        plotlib::qqfiltri(s, t1, t2, 0x010000FF);
        ASSERT_EQ(plotlib::zbfini(), 0);
        const double x[4] = {-0.8, 0.8, 0.8, -0.8}, y[4] = {0, 0, 0, 0}, z[4] = {-0.8, -0.8, 0.8, 0.8};
        const double r[4] = {1, 0, 0, 1}, g[4] = {0, 1, 0, 0}, b[4] = {0, 0, 1, 1};
        plotlib::qqpol3d(s, x, y, z, r, g, b, 4, 0x01FF0000);
        EXPECT_EQ(printed([] { plotlib::grvfin(); }).find("<<<< Warning"), std::string::npos);
        const std::string text = read(name);
        if (device[1] == 'S') {
            // Exactly one tri record is allowed: the triangle drawn before zbfini, so the
            // four-corner polygon drawn under the z-buffer must leave none in the file.
            EXPECT_EQ(zbuftest::triRecords(text).size(), 1u);
            EXPECT_NE(text.find("/ImageType 4"), std::string::npos);
            EXPECT_NE(text.find("/MaskColor [255 255 255]"), std::string::npos);
            // The nullpage device makes ghostscript interpret the whole file without writing
            // output; only its exit status counts.
            EXPECT_TRUE(zbuftest::run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage " + name + " >/dev/null 2>&1"));
        } else {
            EXPECT_TRUE(zbuftest::run("qpdf --check " + name + " >/dev/null 2>&1"));
            EXPECT_NE(text.find("/Mask [255 255 255 255 255 255]"), std::string::npos);
        }
    }
}

// Only the outermost begin and end reach the driver; on the screen the
// raster page stands in while the buffer is open, except under the
// z-buffer, where only blending is switched.
TEST_F(ZBuffer, OffscreenBufferNests) {
    open("XWIN", 200, 150);
    plotlib::LibraryState& s = state();
    plotlib::DriverState& d = ds();
    const int screen = s.deviceCode;
    // Draw target and device code before any buffer, kept for the checks after the outermost end.
    const uint8_t target = d.drawTarget;
    plotlib::qqoffbuf(s, 1);
    // The outermost begin switches drawing to target 2 and device code 601.
    EXPECT_EQ(d.drawTarget, 2);
    EXPECT_EQ(s.deviceCode, 601);
    plotlib::qqoffbuf(s, 1);
    EXPECT_EQ(s.offscreenDepth, 2);
    plotlib::qqoffbuf(s, 2);
    EXPECT_EQ(s.offscreenDepth, 1);
    EXPECT_EQ(d.drawTarget, 2);  // the inner end stays here
    EXPECT_EQ(s.deviceCode, 601);
    // Only this end, which takes the depth from 1 to 0, restores the saved target and device code.
    plotlib::qqoffbuf(s, 2);
    EXPECT_EQ(s.offscreenDepth, 0);
    EXPECT_EQ(d.drawTarget, target);
    EXPECT_EQ(s.deviceCode, screen);
    plotlib::qqoffbuf(s, 2);  // none open: nothing changes
    EXPECT_EQ(s.offscreenDepth, 0);
    EXPECT_EQ(s.deviceCode, screen);

    // Under the z-buffer a begin leaves the device code alone and only turns blending on, which
    // stays on until the outermost end.
    ASSERT_EQ(plotlib::zbfini(), 0);
    plotlib::qqoffbuf(s, 1);
    plotlib::qqoffbuf(s, 1);
    EXPECT_TRUE(d.blendOn);
    EXPECT_EQ(s.deviceCode, screen);
    plotlib::qqoffbuf(s, 2);
    EXPECT_TRUE(d.blendOn);
    plotlib::qqoffbuf(s, 2);
    EXPECT_FALSE(d.blendOn);
    EXPECT_EQ(s.offscreenDepth, 0);

    plotlib::zbffin();

    // grvfin closes a buffer left open.
    plotlib::qqoffbuf(s, 1);
    EXPECT_EQ(s.deviceCode, 601);
    plotlib::grvfin();
    EXPECT_EQ(s.offscreenDepth, 0);
    EXPECT_EQ(s.deviceCode, screen);
}

}  // namespace

}  // namespace zbuffer_test
