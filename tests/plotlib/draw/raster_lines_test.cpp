// Lines through the public routines onto the in-memory raster page (VIRT):
// dashes leave their gaps, the clipping window cuts, wide lines drawn as
// outlines fill their band. With KAVRO_PICTURE_DIR set the page is also
// written there as "lines.ppm" for a look.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/raster_page.h"
#include "tests/support/temp_drive.h"

namespace raster_lines_test {

namespace {

class RasterLines : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Frees the record with its driver record.
    static void reset() {
        int count = 0;
        plotlib::qqstslot(1, count);
    }
    testsupport::TempDrive drive;
};

// Whether the pixel differs from the black page (indexed or RGBA).
bool lit(plotlib::DriverState& ds, int x, int y) {
    const uint8_t* row = plotlib::pageRow(ds, y);
    if (!ds.alphaRgba) return row[x] != 0;
    const uint8_t* p = row + 4 * x;
    return p[0] != 0 || p[1] != 0 || p[2] != 0;
}

void write_ppm(plotlib::DriverState& ds, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6\n%d %d\n255\n", ds.pixelWidth, ds.pixelHeight);
    for (int y = 0; y < ds.pixelHeight; ++y) {
        const uint8_t* row = plotlib::pageRow(ds, y);
        for (int x = 0; x < ds.pixelWidth; ++x) {
            if (ds.alphaRgba) {
                std::fwrite(row + 4 * x, 1, 3, f);
            } else {
                const int c = row[x] != 0 ? 255 : 0;
                for (int k = 0; k < 3; ++k) std::fputc(c, f);
            }
        }
    }
    std::fclose(f);
}

TEST_F(RasterLines, DashesClipAndOutlines) {
    plotlib::metafl("VIRT");
    plotlib::grvini();
    plotlib::errmod("PROT", "OFF");
    plotlib::LibraryState& s = *plotlib::qqthrst();
    ASSERT_EQ(s.level, 1);
    plotlib::DriverState& ds = plotlib::ensureDriverState(s);
    const double k = s.deviceScale;
    auto px = [&](double v) { return static_cast<int>(v * k + 0.5); };

    plotlib::color("RED");
    plotlib::dash();  // (10, 10)
    plotlib::line(100, 200, 2800, 200);
    plotlib::solid();
    plotlib::color("GREE");
    // Outlines instead of the device's own wide pen.
    s.nativeWidths = 0;
    plotlib::linwid(30);
    plotlib::line(100, 600, 1400, 600);
    plotlib::line(1400, 600, 1400, 1400);
    plotlib::linwid(1);
    plotlib::color("YELL");
    s.clipXMin = 1600;
    s.clipYMin = 1000;
    s.clipXMax = 2400;
    s.clipYMax = 1800;
    plotlib::line(1000, 900, 2900, 1900);
    plotlib::pagera();
    plotlib::qqflush(s);
    // The page keeps its last polyline until the pen moves on.
    plotlib::qqdrwlin(s, 0, 0, plotlib::kPathMoveTo);

    if (const char* dir = std::getenv("KAVRO_PICTURE_DIR")) write_ppm(ds, std::string(dir) + "/lines.ppm");

    // The dash pattern: drawn at 105, a gap at 115, drawn again at 125.
    EXPECT_TRUE(lit(ds, px(105), px(200)));
    EXPECT_FALSE(lit(ds, px(115), px(200)));
    EXPECT_TRUE(lit(ds, px(125), px(200)));
    // The 30-unit line: its band is drawn 12 units off its centre.
    EXPECT_TRUE(lit(ds, px(700), px(612)));
    EXPECT_TRUE(lit(ds, px(700), px(588)));
    EXPECT_FALSE(lit(ds, px(700), px(630)));
    // The diagonal only inside the window: at x = 2000 (y 1426) it is drawn,
    // at x = 1300 (y 1058) not.
    const int y2000 = px(900 + (2000 - 1000) * 1000.0 / 1900);
    bool near2000 = false;
    for (int dy = -2; dy <= 2; ++dy) near2000 = near2000 || lit(ds, px(2000), y2000 + dy);
    EXPECT_TRUE(near2000);
    const int y1300 = px(900 + 300 * 1000.0 / 1900);
    for (int dy = -2; dy <= 2; ++dy) EXPECT_FALSE(lit(ds, px(1300), y1300 + dy));
    plotlib::grvfin();
}

}  // namespace

}  // namespace raster_lines_test
