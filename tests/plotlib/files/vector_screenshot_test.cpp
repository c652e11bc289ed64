// One picture, drawn through the public routines on the vector devices and
// on the raster page, rendered by the standard readers (ghostscript for
// PostScript, pdftoppm for PDF, rsvg-convert for SVG) and compared at the
// pixels where each part of the picture must be: a white page, a wide red
// line, a green filled rectangle, a blue filled triangle and black text.
// PDF and SVG take part once their writers can be opened (qqdevok).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "plotlib/draw/fills.h"
#include "plotlib/gravex.h"
#include "plotlib/life/open_plot.h"
#include "plotlib/raster/driver_state.h"
#include "tests/plotlib/core/plot_session.h"
#include "tests/support/display_tools.h"

namespace vector_screenshot_test {

namespace {

using coretest::PlotSession;
using coretest::StdoutCapture;
using testsupport::Picture;

// Portrait A4 page, 2099 x 2969 plot units.
constexpr double kPageWidth = 2099.0;
constexpr double kPageHeight = 2969.0;

void draw_picture() {
    plotlib::LibraryState& s = *plotlib::qqlevel(1, 3, "test");
    plotlib::qqfilrct(s, 0, 0, kPageWidth, kPageHeight, 0x01FFFFFF);
    plotlib::setrgb(1.0, 0.0, 0.0);
    plotlib::linwid(20);
    plotlib::line(100, 1500, 2000, 1500);
    plotlib::linwid(1);
    plotlib::qqfilrct(s, 500, 500, 900, 800, 0x0100FF00);
    plotlib::setrgb(0.0, 0.0, 1.0);
    plotlib::qqselpat(s, 16);
    const int xs[] = {1200, 1600, 1400};
    const int ys[] = {1200, 1200, 900};
    plotlib::areaf(xs, ys, 3);
    plotlib::setrgb(0.0, 0.0, 0.0);
    plotlib::height(120);
    plotlib::messag("HEH", 300, 2200);
}

// Where a plot point lands in a rendering: column = x0 + x * k, row = y0 +
// y * k (every rendering here keeps the page upright and unrotated).
struct Mapping {
    double x0, y0, k;
};

struct Rendering {
    std::string name;
    Picture picture;
    Mapping map;
};

struct Rgb {
    int r, g, b;
};

Rgb pixel(const Rendering& r, double x, double y) {
    const int col = static_cast<int>(r.map.x0 + x * r.map.k);
    const int row = static_cast<int>(r.map.y0 + y * r.map.k);
    if (col < 0 || row < 0 || col >= r.picture.width || row >= r.picture.height) return {-1, -1, -1};
    const size_t at = (static_cast<size_t>(row) * r.picture.width + col) * 3;
    return {r.picture.rgb[at], r.picture.rgb[at + 1], r.picture.rgb[at + 2]};
}

bool ci() {
    const char* v = std::getenv("CI");
    return v != nullptr && std::string(v) == "true";
}

class VectorScreenshot : public PlotSession {
protected:
    // Opens a plot on `keyword`, portrait A4, draws the picture; `before_end`
    // runs before grvfin (the raster page is read there). Returns the
    // device scale the plot had.
    double plot(const char* keyword, const std::function<void()>& before_end = {}) {
        fresh_state();
        double scale = 0.0;
        StdoutCapture quiet;
        plotlib::metafl(keyword);
        plotlib::filmod("DELETE");
        plotlib::setpag("DA4P");
        state().rasterColourMode = 1;
        plotlib::grvini();
        plotlib::errmod("PROT", "OFF");
        if (state().level == 1) {
            scale = state().deviceScale;
            draw_picture();
            if (before_end) before_end();
            plotlib::grvfin();
        }
        return scale;
    }

    bool tool(const char* name) {
        if (testsupport::have(name)) return true;
        if (ci()) ADD_FAILURE() << name << " is not installed";
        return false;
    }

    static bool run(const std::string& command) { return std::system(("(" + command + ") > tool.log 2>&1").c_str()) == 0; }
};

TEST_F(VectorScreenshot, EveryRenderingShowsThePictureAtTheExpectedPixels) {
    std::vector<Rendering> renderings;

    // The raster page, read before grvfin frees it.
    {
        Rendering page{"raster page", {}, {}};
        const double s = plot("VIRT", [&] {
            plotlib::DriverState* ds = plotlib::driverStateOf(state());
            ASSERT_NE(ds, nullptr);
            ASSERT_TRUE(ds->alphaRgba);
            page.picture.width = ds->pixelWidth;
            page.picture.height = ds->pixelHeight;
            page.picture.rgb.resize(static_cast<size_t>(ds->pixelWidth) * ds->pixelHeight * 3);
            for (int y = 0; y < ds->pixelHeight; ++y)
                for (int x = 0; x < ds->pixelWidth; ++x)
                    for (int c = 0; c < 3; ++c)
                        page.picture.rgb[(static_cast<size_t>(y) * ds->pixelWidth + x) * 3 + c] =
                            ds->pixelBits[static_cast<size_t>(y) * ds->alphaRowBytes + 4 * x + c];
        });
        ASSERT_GT(s, 0.0);
        page.map = {0.0, 0.0, s};
        renderings.push_back(std::move(page));
    }

    // PostScript through ghostscript at 72 dpi on A4 paper (842 points high):
    // the page sits 150, 200 units (of 1/20 mm) from the lower left corner.
    if (tool("gs")) {
        const double s = plot("PS");
        ASSERT_GT(s, 0.0);
        ASSERT_TRUE(run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sPAPERSIZE=a4 -dFIXEDMEDIA "
                        "-sOutputFile=- gravex.ps | ppmtoppm > ps.ppm"))
            << read("tool.log");
        Rendering r{"PostScript", {}, {}};
        ASSERT_TRUE(testsupport::readPpm("ps.ppm", r.picture));
        const double c = 0.1417322835;
        r.map = {150.0 * c, 842.0 - (200.0 + kPageHeight * s) * c, s * c};
        renderings.push_back(std::move(r));
    }

    // PDF through pdftoppm at 72 dpi: the MediaBox is the page in points.
    if (plotlib::qqdevok(511) && tool("pdftoppm")) {
        const double s = plot("PDF");
        ASSERT_GT(s, 0.0);
        ASSERT_TRUE(run("pdftoppm -r 72 -singlefile gravex.pdf pdf")) << read("tool.log");
        Rendering r{"PDF", {}, {}};
        ASSERT_TRUE(testsupport::readPpm("pdf.ppm", r.picture));
        const double height = static_cast<int>(s * kPageHeight + 1.0);
        r.map = {0.0, height - kPageHeight * s, s};
        renderings.push_back(std::move(r));
    }

    // SVG through rsvg-convert, one pixel per SVG unit.
    if (plotlib::qqdevok(801) && tool("rsvg-convert") && tool("pngtopnm")) {
        const double s = plot("SVG");
        ASSERT_GT(s, 0.0);
        ASSERT_TRUE(run("rsvg-convert -b white -o svg.png gravex.svg && pngtopnm svg.png > svg.ppm")) << read("tool.log");
        Rendering r{"SVG", {}, {}};
        ASSERT_TRUE(testsupport::readPpm("svg.ppm", r.picture));
        r.map = {0.0, 0.0, s};
        renderings.push_back(std::move(r));
    }

    struct Probe {
        const char* what;
        double x, y;
        Rgb colour;
    } probes[] = {
        {"white page", 1800, 300, {255, 255, 255}},
        {"white page below the text", 1800, 2700, {255, 255, 255}},
        {"wide red line", 1000, 1500, {255, 0, 0}},
        {"wide red line near its end", 1900, 1500, {255, 0, 0}},
        {"green rectangle", 700, 650, {0, 255, 0}},
        {"blue triangle", 1400, 1100, {0, 0, 255}},
        {"white inside the triangle's box, outside it", 1230, 950, {255, 255, 255}},
    };
    for (const Rendering& r : renderings) {
        SCOPED_TRACE(r.name);
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.what);
            const Rgb got = pixel(r, p.x, p.y);
            EXPECT_NEAR(got.r, p.colour.r, 40);
            EXPECT_NEAR(got.g, p.colour.g, 40);
            EXPECT_NEAR(got.b, p.colour.b, 40);
        }
        // The text: dark pixels inside its box, none far to its right.
        int dark = 0, darkRight = 0;
        for (double y = 2200 - 140; y <= 2200 + 20; y += 2)
            for (double x = 300; x <= 300 + 600; x += 2) {
                const Rgb c = pixel(r, x, y);
                if (c.r >= 0 && c.r < 100 && c.g < 100 && c.b < 100) ++dark;
                const Rgb d = pixel(r, x + 1000, y);
                if (d.r >= 0 && d.r < 100 && d.g < 100 && d.b < 100) ++darkRight;
            }
        EXPECT_GT(dark, 20);
        EXPECT_EQ(darkRight, 0);
    }
    std::string names;
    for (const Rendering& r : renderings) names += (names.empty() ? "" : ", ") + r.name;
    RecordProperty("renderings", names);
    EXPECT_GE(renderings.size(), ci() ? 2u : 1u);
}

}  // namespace

}  // namespace vector_screenshot_test
