// Pixel access, depth test and transparency of the GL device on a real
// (virtual) X display: pixels and rows go through the OpenGL frame buffer,
// the window is saved as a BitmapFile of red, green, blue rows and loads
// back, and the transparency buffer blends into the frame buffer.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/internal.h"
#include "platform/window/window.h"
#include "plotlib/raster/bitmap_file.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/depth_buffer.h"
#include "plotlib/screen/pixel_access.h"
#include "plotlib/screen/transparency.h"
#include "plotlib/screen/window_table.h"
#include "tests/plotlib/core/plot_session.h"

namespace {

using namespace winlayer;

// Tests the GL device's pixel access on a live X display. SetUp opens a window through qqwopen
// with a requested 64 x 48 client area and skips unless the driver then reports glMode, so every
// test below draws through OpenGL. Pixels are written with qqwwpix and qqwwrow and read back one
// at a time through pixel() or as a whole picture through picture(). The tests also save and
// reload the window with qqwbmpio, switch the depth test with qqwdepth, and blend the alphaBuffer
// with qqwalpha. TearDown removes any file whose name a test stored in path_.
class GlPixels : public coretest::PlotSession {
protected:
    static constexpr int kWidth = 64, kHeight = 48;

    void SetUp() override {
        coretest::PlotSession::SetUp();
        ::unsetenv("KAVRO_HEADLESS");
        ::unsetenv("KAVRO_SCREEN");
        reloadScreen();
        const char* d = std::getenv("DISPLAY");
        if (d == nullptr || *d == '\0' || headless()) GTEST_SKIP() << "no display";
        int x = 0, y = 0, w = kWidth, h = kHeight, depth = 0, cw = 0, ch = 0;
        // The w and h in, and the cw and ch out: qqwopen takes the requested size and reports the
        // client size it made, which must be exactly 64 x 48 for the offsets used below.
        plotlib::qqwopen(state(), 81, 2969, 2099, 2, x, y, w, h, depth, cw, ch, 0);
        // glMode is read only after the open, because the open is what sets it.
        if (!ds().glMode) GTEST_SKIP() << "no OpenGL context";
        ASSERT_EQ(cw, kWidth);
        ASSERT_EQ(ch, kHeight);
    }
    void TearDown() override {
        if (!path_.empty()) std::remove(path_.c_str());
        coretest::PlotSession::TearDown();
    }
    plotlib::DriverState& ds() { return *plotlib::driverStateOf(state()); }

    int pixel(int x, int y) {
        // Starts at -1 so a read that sets nothing cannot pass for a colour; the colours read back
        // have the form 0x01 then blue, green, red bytes.
        int colour = -1;
        plotlib::qqwrpix(state(), x, y, colour, 1);
        return colour;
    }
    std::vector<uint8_t> picture() {
        // Three bytes per pixel: 64 x 48 x 3 = 9216.
        std::vector<uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * 3);
        plotlib::qqwrrow(state(), rows.data(), 0, 0, kWidth, kHeight, 1);
        return rows;
    }
    std::string path_;
};

TEST_F(GlPixels, PixelsAndRowsGoThroughTheFrameBuffer) {
    plotlib::qqwwpix(state(), 5, 6, 0x010000FF);
    EXPECT_EQ(pixel(5, 6), 0x010000FF);
    // The next pixel must still be black, so only the single pixel was written.
    EXPECT_EQ(pixel(6, 6), 0x01000000);
    for (int y = 8; y <= 10; ++y) {
        const uint8_t row[3] = {static_cast<uint8_t>(10 * y), 0, 0};
        plotlib::qqwwrow(state(), row, 20, y, 1, 1);
    }
    uint8_t up[9] = {};
    // A height of -3 reads upwards from row 10, giving rows 10, 9 and 8 with reds 100, 90 and 80.
    plotlib::qqwrrow(state(), up, 20, 10, 1, -3, 1);
    EXPECT_EQ(up[0], 100);
    EXPECT_EQ(up[3], 90);
    EXPECT_EQ(up[6], 80);
}

TEST_F(GlPixels, WindowSavedAsRgbRowsLoadsBack) {
    // Only every third row, y = 0, 3, ..., 45, gets the gradient; the comparison holds whatever
    // the other rows contain.
    for (int y = 0; y < kHeight; y += 3) {
        std::vector<uint8_t> row(kWidth * 3);
        for (int x = 0; x < kWidth; ++x) {
            row[3 * x] = static_cast<uint8_t>(4 * x);
            row[3 * x + 1] = static_cast<uint8_t>(5 * y);
            row[3 * x + 2] = static_cast<uint8_t>(x + y);
        }
        plotlib::qqwwrow(state(), row.data(), 0, y, kWidth, 1);
    }
    const std::vector<uint8_t> before = picture();
    // The process id keeps runs in parallel from sharing a file.
    path_ = (std::filesystem::temp_directory_path() / ("scr4-gl-" + std::to_string(::getpid()) + ".bmp")).string();
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    int error = -1;
    plotlib::qqwbmpio(state(), f, nullptr, 0, error);
    std::fclose(f);
    ASSERT_EQ(error, 0);
    // An 80-byte header plus 3 bytes per pixel: 80 + 9216 = 9296.
    EXPECT_EQ(std::filesystem::file_size(path_), 80u + 3u * kWidth * kHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear must change the picture; otherwise the load below would prove nothing.
    ASSERT_NE(picture(), before);
    plotlib::qqwbmpio(state(), nullptr, path_.c_str(), 1, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(picture(), before);
}

TEST_F(GlPixels, DepthOpsSwitchTheDepthTest) {
    int error = -1;
    plotlib::qqwdepth(state(), 0, 81, error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(ds().depthOn);
    plotlib::qqwdepth(state(), 1, 81, error);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(ds().depthOn);
}

TEST_F(GlPixels, TransparencyBufferBlendsIntoTheFrameBuffer) {
    // Behind the second pixel red 40, green 80, blue 160: each channel
    // moves towards its own source value.
    plotlib::qqwwpix(state(), 5, 3, 0x01A05028);
    int error = -1;
    plotlib::qqwalpha(state(), 1, error);
    ASSERT_EQ(error, 0);
    for (int x : {4, 5}) {
        // The alphaBuffer has 4 bytes per pixel, laid out row after row with kWidth pixels per
        // row: 4 * (3 * 64 + x) is pixel (x, 3), the same pixel that pixel() reads.
        uint8_t* p = ds().alphaBuffer + 4 * (3 * kWidth + x);
        p[0] = 200;
        p[1] = 100;
        p[2] = 7;
        p[3] = 128;
    }
    plotlib::qqwalpha(state(), 2, error);
    ASSERT_EQ(error, 0);
    // With alpha 128, every expected channel equals dst + ((src - dst) * 129 >> 8). Over black
    // this gives red 200 -> 100, green 100 -> 50 and blue 7 -> 3.
    EXPECT_EQ(pixel(4, 3), 0x01000000 | (((7 * 129) >> 8) << 16) | (((100 * 129) >> 8) << 8) | ((200 * 129) >> 8));
    // Over red 40, green 80, blue 160: red 40 + 80 = 120 and green 80 + 10 = 90. For blue, -153 *
    // 129 >> 8 is -78, so 160 - 78 = 82.
    EXPECT_EQ(pixel(5, 3), 0x01000000 | (82 << 16) | (90 << 8) | 120);
}

}  // namespace
