// The screen driver's drawing on a real (virtual) X display: lines of widths
// 1 to 6, plot symbols 0 to 23, rectangles and Arial text drawn into an XWIN
// window; the screenshot of the client area equals the window's image pixel
// for pixel, and the window's image is the driver's back buffer. The same
// picture on the GL device equals what the driver reads back row by row,
// and the GL device's polygon fill equals the raster page's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/window/internal.h"
#include "platform/window/window.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/driver_options.h"
#include "plotlib/screen/pixel_access.h"
#include "plotlib/screen/plot_windows.h"
#include "plotlib/screen/screen_drawing.h"
#include "plotlib/screen/screen_fonts.h"
#include "plotlib/screen/window_table.h"
#include "tests/plotlib/screen/page_polygon.h"
#include "tests/support/display_tools.h"

namespace {

namespace wl = winlayer;

using testsupport::have;
using testsupport::Picture;
using testsupport::readPpm;

// Lets the display show the windows.
void settle() {
    for (int i = 0; i < 20; ++i) {
        plotlib::sendbf();
        wl::presentWindows(true);
        wl::Sleep(25);
    }
}

// The test picture, drawn through the driver's routines.
// The window's pixels as the driver's row reader gives them (RGB, top row
// first); empty when the image mode cannot be entered.
std::vector<uint8_t> rowsReadBack(plotlib::LibraryState& s, int w, int h) {
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 3);
    int error = 0;
    plotlib::qqwimage(s, 0, error);
    if (error != 0) return {};
    plotlib::qqwrrow(s, rows.data(), 0, 0, w, h, 1);
    plotlib::qqwimage(s, 1, error);
    return rows;
}

void drawPicture(plotlib::LibraryState& s) {
    plotlib::DriverState& ds = *plotlib::driverStateOf(s);
    for (int w = 1; w <= 6; ++w) {
        plotlib::qqwopt(s, 26, w, 1);  // line width
        plotlib::qqwclr(s, 0x01000000 | (40 * w) | ((255 - 30 * w) << 8) | (90 << 16));
        if (ds.glMode) {
            // The GL device's lines, as the device layer draws them.
            plotlib::qqwglseg(s, 20, 20 + 22 * w, 180, 34 + 22 * w);
            plotlib::qqwglseg(s, 180, 34 + 22 * w, 260, 12 + 22 * w);
        } else {
            plotlib::qqwline(s, 20, 20 + 22 * w, 3);
            plotlib::qqwline(s, 180, 34 + 22 * w, 2);
            plotlib::qqwline(s, 260, 12 + 22 * w, 2);
            plotlib::qqwflush(s, 1);
        }
    }
    plotlib::qqwopt(s, 26, 1, 1);
    plotlib::qqwclr(s, 0x0100FFFF);
    for (int k = 0; k < 24; ++k) plotlib::qqwsymb(s, k, 30 + 22 * (k % 12), 200 + 26 * (k / 12), 14);
    plotlib::qqwrect(s, 300, 30, 80, 40, 0x01FF8000);
    plotlib::qqwrect(s, 320, 90, 1, 1, 0x01FFFFFF);
    plotlib::qqwrect(s, 390, 30, 30, 120, 0x010080FF);
    int error = -1;
    std::vector<int> widths(plotlib::kFontWidthCount);
    plotlib::qqwfont(s, "Arial", 0, 26, 0, widths.data(), 0, error);
    ASSERT_EQ(error, 0);
    plotlib::qqwclr(s, 0x01FFFFFF);
    const char* text = "GRAVEX Arial 0123";
    int x = 20;
    for (const char* c = text; *c != '\0'; ++c) {
        plotlib::qqwchar(s, static_cast<unsigned char>(*c), x, 300, 0);
        x += widths[static_cast<unsigned char>(*c) - 32] / 10;
    }
    plotlib::qqwflush(s, 1);
}

class ScreenOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        unsetenv("KAVRO_HEADLESS");
        unsetenv("KAVRO_SCREEN");
        if (d == nullptr || *d == '\0') GTEST_SKIP() << "no display";
        wl::reloadScreen();
        if (wl::headless()) GTEST_SKIP() << "no display";
        if (!have("xwd") || !have("xwdtopnm")) GTEST_SKIP() << "xwd or xwdtopnm missing";
    }
    void TearDown() override {
        plotlib::LibraryState* s = plotlib::qqthrst();
        if (s != nullptr) {
            if (s->level != 0) {
                plotlib::winmod("NONE");
                plotlib::grvfin();
            }
            plotlib::qqwfree(*s);
        }
    }
    // Opens a plot on the device with a 480 x 340 client area.
    plotlib::LibraryState& openPlot(const char* device) {
        plotlib::metafl(device);
        plotlib::window(200, 150, 480, 340);
        plotlib::grvini();
        plotlib::LibraryState* s = plotlib::qqthrst();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // The screenshot's rectangle of the window's client area.
    static Picture shotOfClient(wl::HWND hwnd, int w, int h) {
        const std::string path = "/tmp/gravex-xvfb-" + std::to_string(getpid()) + ".ppm";
        const std::string cmd = "xwd -root -silent | xwdtopnm > " + path + " 2>/dev/null";
        Picture shot, client;
        const int rc = std::system(cmd.c_str());
        const bool read = readPpm(path, shot);
        std::remove(path.c_str());
        if (!read) {
            ADD_FAILURE() << "no screenshot, status " << rc;
            return client;
        }
        wl::POINT origin{0, 0};
        wl::ClientToScreen(hwnd, &origin);
        client.width = w;
        client.height = h;
        client.rgb.resize(static_cast<size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int sx = origin.x + x, sy = origin.y + y;
                    const bool in = sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height;
                    client.rgb[(static_cast<size_t>(y) * w + x) * 3 + k] =
                        in ? shot.rgb[(static_cast<size_t>(sy) * shot.width + sx) * 3 + k] : 0;
                }
        return client;
    }
};

TEST_F(ScreenOnDisplay, XwinScreenshotEqualsWindowImage) {
    plotlib::LibraryState& s = openPlot("XWIN");
    ASSERT_EQ(s.level, 1);
    plotlib::WindowTable& t = *plotlib::windowTableOf(s);
    drawPicture(s);
    settle();
    const wl::ImageView image = wl::windowImage(t.currentWindow);
    const wl::ImageView back = wl::bitmapImage(t.currentBitmap);
    ASSERT_EQ(image.width, back.width);
    ASSERT_EQ(image.height, back.height);
    int lit = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t a[3], b[3];
            wl::imageRgb(image, x, y, a);
            wl::imageRgb(back, x, y, b);
            ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << x << "," << y;
            lit += (a[0] | a[1] | a[2]) != 0 ? 1 : 0;
        }
    EXPECT_GT(lit, 5000);
    const Picture shot = shotOfClient(t.currentWindow, image.width, image.height);
    ASSERT_EQ(shot.width, image.width);
    long differ = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t a[3];
            wl::imageRgb(image, x, y, a);
            const uint8_t* p = &shot.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            differ += (a[0] != p[0] || a[1] != p[1] || a[2] != p[2]) ? 1 : 0;
        }
    EXPECT_EQ(differ, 0);
    if (const char* dir = std::getenv("KAVRO_SCREEN_SHOTS")) wl::writePpm(image, (std::string(dir) + "/xwin.ppm").c_str());
}

// The GL device: the screenshot equals the picture read back through the
// driver's row reader (the GL device without a context on this display
// is served like XWIN and gives the same comparison).
TEST_F(ScreenOnDisplay, GlScreenshotEqualsRowsReadBack) {
    plotlib::LibraryState& s = openPlot("GL");
    ASSERT_EQ(s.level, 1);
    plotlib::DriverState& ds = *plotlib::driverStateOf(s);
    plotlib::WindowTable& t = *plotlib::windowTableOf(s);
    drawPicture(s);
    RecordProperty("path", ds.glMode ? "OpenGL" : "software back buffer");
    std::printf("GL device drawn through %s\n", ds.glMode ? "OpenGL" : "the software back buffer");
    const int w = ds.pixelWidth, h = ds.pixelHeight;
    const std::vector<uint8_t> rows = rowsReadBack(s, w, h);
    ASSERT_FALSE(rows.empty());
    settle();
    const Picture shot = shotOfClient(t.currentWindow, w, h);
    ASSERT_EQ(shot.width, w);
    long differ = 0, lit = 0;
    for (size_t i = 0; i < rows.size(); i += 3) {
        differ += (rows[i] != shot.rgb[i] || rows[i + 1] != shot.rgb[i + 1] || rows[i + 2] != shot.rgb[i + 2]) ? 1 : 0;
        lit += (rows[i] | rows[i + 1] | rows[i + 2]) != 0 ? 1 : 0;
    }
    EXPECT_GT(lit, 5000) << (ds.glMode ? "GL" : "software");
    if (const char* dir = std::getenv("KAVRO_SCREEN_SHOTS")) {
        if (std::FILE* f = std::fopen((std::string(dir) + "/gl.ppm").c_str(), "wb")) {
            std::fprintf(f, "P6\n%d %d\n255\n", w, h);
            std::fwrite(rows.data(), 1, rows.size(), f);
            std::fclose(f);
        }
    }
    EXPECT_EQ(differ, 0) << (ds.glMode ? "GL" : "software");
}

// The GL device's fill of polygons of other than three or four points in the
// window's own OpenGL context: the rows read back equal the same polygons on
// a raster page, convex, crossing itself and reaching past the window.
TEST_F(ScreenOnDisplay, GlPolygonFillEqualsTheRasterPage) {
    plotlib::LibraryState& s = openPlot("GL");
    ASSERT_EQ(s.level, 1);
    plotlib::DriverState& ds = *plotlib::driverStateOf(s);
    if (!ds.glMode) GTEST_SKIP() << "no OpenGL context";
    const int w = ds.pixelWidth, h = ds.pixelHeight;
    const plotlib::ColourValue colour = 0x0130A0F0;
    struct Polygon {
        std::vector<double> xs, ys;
    };
    const Polygon polygons[] = {
        {{50.3, 150.6, 225.2, 194.9, 92.4, 33.7}, {26.2, 19.8, 77.5, 167.4, 203.6, 110.1}},
        {{360, 415.8, 262.4, 457.6, 303.2}, {20, 201, 89.1, 89.1, 201}},
        {{-30.5, 240.2, 520.8, 400.1, 120.6}, {230.3, 210.0, 260.4, 380.2, 362.7}},
    };
    for (const Polygon& p : polygons) {
        int error = -1;
        plotlib::qqwclr(s, colour);
        plotlib::qqwpoly(s, p.xs.data(), p.ys.data(), static_cast<int>(p.xs.size()), error);
        EXPECT_EQ(error, 0);
    }
    const std::vector<uint8_t> rows = rowsReadBack(s, w, h);
    ASSERT_FALSE(rows.empty());
    // The page: each polygon drawn onto the one before.
    std::vector<uint8_t> page(rows.size(), 0);
    for (const Polygon& p : polygons) {
        int overflow = -1;
        const std::vector<uint8_t> one = screentest::pagePolygonRgb(w, h, colour, p.xs, p.ys, overflow);
        for (size_t i = 0; i < one.size(); ++i) page[i] |= one[i];
    }
    long differ = 0, filled = 0;
    for (size_t i = 0; i < rows.size(); i += 3) {
        differ += (rows[i] != page[i] || rows[i + 1] != page[i + 1] || rows[i + 2] != page[i + 2]) ? 1 : 0;
        filled += page[i] == 0xF0 ? 1 : 0;
    }
    EXPECT_GT(filled, 20000);
    EXPECT_EQ(differ, 0);
}

}  // namespace
