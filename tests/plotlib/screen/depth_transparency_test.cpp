// Depth buffer, z-buffered lines and spans, and the transparency buffer on a
// screen back buffer (through direct access) and on the raster page.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "plotlib/raster/colour_helpers.h"
#include "plotlib/raster/colour_triangles.h"
#include "plotlib/screen/depth_buffer.h"
#include "plotlib/screen/pixel_access.h"
#include "plotlib/screen/transparency.h"
#include "tests/plotlib/raster/page_fixture.h"
#include "tests/plotlib/screen/screen_canvas.h"

namespace depth_transparency_test {

namespace {

using screentest::ScreenCanvas;
namespace wl = winlayer;
using Rgb = std::array<uint8_t, 3>;

// Device numbers handed to qqwdepth and qqwzline: kScreen for the screen fixture, kPage for the
// raster page tests.
constexpr int kScreen = 72;
constexpr int kPage = 604;

// Screen fixture whose helpers wrap direct access (qqwimage op 0 begins it, op 1 ends it), the
// depth and transparency operations, and reading pixels back from the direct-access copy.
class ScreenDepth : public ScreenCanvas {
protected:
    void TearDown() override {
        // If a test stopped while direct access was still on, with pixelCopy still set, it is
        // ended here before the canvas goes; with t_ null the step is skipped.
        if (t_ != nullptr && t_->pixelCopy != nullptr) end();
        ScreenCanvas::TearDown();
    }
    void begin() {
        // error starts at -1 so a call that never writes it fails the check.
        int error = -1;
        plotlib::qqwimage(*state_, 0, error);
        ASSERT_EQ(error, 0);
    }
    int end() {
        int error = -1;
        plotlib::qqwimage(*state_, 1, error);
        return error;
    }
    int depth(int op) {
        int error = -1;
        plotlib::qqwdepth(*state_, op, kScreen, error);
        return error;
    }
    int alpha(int op) {
        int error = -1;
        plotlib::qqwalpha(*state_, op, error);
        return error;
    }
    Rgb copyRgb(int x, int y) {
        // The copy holds 4 bytes per pixel in blue, green, red order with rowBytes per row; the
        // bytes are turned round to red, green, blue.
        const uint8_t* p = t_->pixelCopy + y * t_->bitmapInfo.rowBytes + 4 * x;
        return {p[2], p[1], p[0]};
    }
    // Draws a z-line of one colour.
    void zline(double x1, double y1, double z1, double x2, double y2, double z2, int colour) {
        // Both ends get the one colour; in the tests below 0x010000FF reads back as (255, 0, 0)
        // and 0x0100FF00 as (0, 255, 0).
        const double xs[2] = {x1, x2}, ys[2] = {y1, y2}, zs[2] = {z1, z2};
        plotlib::qqwzline(*state_, xs, ys, zs, colour, kScreen);
    }
};

TEST_F(ScreenDepth, DepthBufferOpsInTheWrongStateGiveError2) {
    open(nullptr);
    struct Step {
        int op;
        int error;
    };
    // Off: 1, 2, 3 refused; on: 0 refused, the others act; off again.
    const Step steps[] = {{1, 2}, {2, 2}, {3, 2}, {0, 0}, {0, 2}, {2, 0}, {3, 0}, {1, 0}, {1, 2}, {2, 2}, {7, 2}};
    begin();
    for (const Step& s : steps) {
        SCOPED_TRACE("op " + std::to_string(s.op));
        EXPECT_EQ(depth(s.op), s.error);
    }
    // After op 0 turned depth on and op 1 turned it off, the buffer pointer is null again and the
    // flag is clear; op 7, which is unknown, is also refused with 2.
    EXPECT_EQ(ds_->depthBuffer, nullptr);
    EXPECT_FALSE(ds_->depthOn);
}

TEST_F(ScreenDepth, ResetFillsEveryDepthWithTwoAndClearTakesTheBackground) {
    // Each round opens a new canvas and tears it down by hand; state_, t_ and initialPalette_ are
    // nulled so the next open starts from nothing, and the fixture's TearDown at the end skips
    // end() with t_ null.
    for (bool white : {false, true}) {
        SCOPED_TRACE(white ? "white" : "black");
        open(nullptr);
        ds_->whiteBackground = white;
        begin();
        ASSERT_EQ(depth(0), 0);
        zline(0, 5, 0.5, 20, 5, 0.5, 0x010000FF);
        // The depth at (10, 5) sits at index 5 * kWidth + 10 and holds the line's 0.5.
        EXPECT_FLOAT_EQ(ds_->depthBuffer[5 * kWidth + 10], 0.5f);
        EXPECT_EQ(depth(2), 0);
        for (int i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(ds_->depthBuffer[i], 2.0f) << i;
        // Op 3 sets every byte of the copy to 0 on black and to 255 on white.
        EXPECT_EQ(depth(3), 0);
        const uint8_t grey = white ? 255 : 0;
        for (int i = 0; i < t_->bitsSize; ++i) ASSERT_EQ(t_->pixelCopy[i], grey) << i;
        EXPECT_EQ(depth(1), 0);
        end();
        ScreenCanvas::TearDown();
        state_ = nullptr;
        t_ = nullptr;
        initialPalette_ = nullptr;
    }
}

TEST_F(ScreenDepth, BackgroundClearOnAPaletteDisplayWritesTheStoredValueOfTheNearestGrey) {
    open("640x480x8", 1);
    ds_->whiteBackground = true;
    begin();
    plotlib::qqwbgclr(*state_);
    // On an 8-bit palette display each byte of the copy is a stored palette value, here the one
    // for the entry nearest white.
    const int expected = plotlib::qqwindex(*ds_, plotlib::qqwnear(*ds_, 255, 255, 255));
    for (int i = 0; i < t_->bitsSize; ++i) ASSERT_EQ(t_->pixelCopy[i], expected) << i;
}

TEST_F(ScreenDepth, ZLinesPassTheDepthTestWithinTheTolerance) {
    struct Case {
        double secondZ;
        bool drawn;
    };
    // The first line lies at depth 0.5; the tolerance is 0.001.
    const Case cases[] = {{0.4, true}, {0.5, true}, {0.5009, true}, {0.502, false}, {0.9, false}};
    open(nullptr);
    begin();
    ASSERT_EQ(depth(0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondZ);
        // Depths go back to 2 before each case so the previous case's lines cannot hide this one.
        ASSERT_EQ(depth(2), 0);
        // Red goes down at 0.5 first, then green at secondZ; green shows at (20, 10) only if it
        // passes against 0.5: 0.5009 is 0.0009 farther and passes, 0.502 is 0.002 farther and
        // fails.
        zline(2, 10, 0.5, 40, 10, 0.5, 0x010000FF);
        zline(2, 10, c.secondZ, 40, 10, c.secondZ, 0x0100FF00);
        EXPECT_EQ(copyRgb(20, 10), c.drawn ? (Rgb{0, 255, 0}) : (Rgb{255, 0, 0}));
    }
}

TEST_F(ScreenDepth, ZLineStepsAlongTheLongerAxisInsideTheClipRectangle) {
    open(nullptr);
    begin();
    ds_->clipX1 = 5;
    ds_->clipX2 = 30;
    // A steep line: one pixel per row; a line far outside: nothing, no hang.
    zline(10, 2, 0, 14, 42, 0, 0x010000FF);
    zline(-1e12, 45, 0, 1e12, 45, 0, 0x01FF0000);
    int perRow[kHeight] = {};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (copyRgb(x, y) == Rgb{255, 0, 0}) ++perRow[y];
    // The steep line runs 40 rows and 4 columns, so it steps by row: one pixel on each of rows 2
    // to 42, with (12, 22) at its middle.
    for (int y = 0; y < kHeight; ++y) EXPECT_EQ(perRow[y], y >= 2 && y <= 42 ? 1 : 0) << y;
    EXPECT_EQ(copyRgb(12, 22), (Rgb{255, 0, 0}));
    // The far-off line at y 45, drawn blue, is cut to x 5 to 30 inclusive.
    EXPECT_EQ(copyRgb(5, 45), (Rgb{0, 0, 255}));
    EXPECT_EQ(copyRgb(30, 45), (Rgb{0, 0, 255}));
    EXPECT_NE(copyRgb(4, 45), (Rgb{0, 0, 255}));
    EXPECT_NE(copyRgb(31, 45), (Rgb{0, 0, 255}));
}

TEST_F(ScreenDepth, SpanEndsOnOnePixelUseTheFirstEnd) {
    open(nullptr);
    begin();
    ASSERT_EQ(depth(0), 0);
    const double a[3] = {10, 20, 30}, b[3] = {200, 200, 200};
    // Both ends, 7.2 and 7.4, fall on pixel 7, which takes the first end's colour and depth 0.25,
    // not the second's.
    plotlib::qqwzspan(*state_, 7.2, 7.4, 3, a, b, 0.25, 0.75);
    EXPECT_EQ(copyRgb(7, 3), (Rgb{10, 20, 30}));
    EXPECT_FLOAT_EQ(ds_->depthBuffer[3 * kWidth + 7], 0.25f);
}

// The pixels a span's rounded ends add beyond its exact ends take the colour
// and depth of the nearer end.
TEST_F(ScreenDepth, SpanPixelsBeyondItsEndsHoldTheEndValues) {
    open(nullptr);
    begin();
    ASSERT_EQ(depth(0), 0);
    const double a[3] = {10, 20, 30}, b[3] = {200, 150, 100};
    // Pixel 2 lies before 2.4 and pixel 6 after 5.6; they take a with 0.25 and b with 0.75.
    plotlib::qqwzspan(*state_, 2.4, 5.6, 3, a, b, 0.25, 0.75);
    EXPECT_EQ(copyRgb(2, 3), (Rgb{10, 20, 30}));
    EXPECT_FLOAT_EQ(ds_->depthBuffer[3 * kWidth + 2], 0.25f);
    EXPECT_EQ(copyRgb(6, 3), (Rgb{200, 150, 100}));
    EXPECT_FLOAT_EQ(ds_->depthBuffer[3 * kWidth + 6], 0.75f);
}

TEST_F(ScreenDepth, SpanBlendingAndDepthRules) {
    open(nullptr);
    begin();
    ASSERT_EQ(depth(0), 0);
    const double red[3] = {255, 0, 0}, green[3] = {0, 255, 0}, grey[3] = {100, 100, 100};
    // Opaque: a span at the same depth overwrites.
    plotlib::qqwzspan(*state_, 0, 9, 1, red, red, 0.5, 0.5);
    plotlib::qqwzspan(*state_, 0, 9, 1, green, green, 0.5, 0.5);
    EXPECT_EQ(copyRgb(4, 1), (Rgb{0, 255, 0}));
    // Blended: only when at least 0.001 nearer; alpha 255 leaves the new colour.
    ASSERT_EQ(alpha(3), 0);
    // With blending on, red at the same 0.5 is refused; at 0.4 it is 0.1 nearer and replaces the
    // green whole.
    plotlib::qqwzspan(*state_, 0, 9, 1, red, red, 0.5, 0.5);
    EXPECT_EQ(copyRgb(4, 1), (Rgb{0, 255, 0}));
    plotlib::qqwzspan(*state_, 0, 9, 1, red, red, 0.4, 0.4);
    EXPECT_EQ(copyRgb(4, 1), (Rgb{255, 0, 0}));
    // alpha 128: new * a + old * (1 - a), rounded.
    ds_->alphaValue = 128;
    plotlib::qqwzspan(*state_, 0, 9, 1, grey, grey, 0.3, 0.3);
    const double a = 128 / 255.0;
    // With a = 128/255, mix(100, 255) = 50.196 + 127 + 0.5, giving 177, and mix(100, 0) = 50.196 +
    // 0.5, giving 50, so the pixel is (177, 50, 50).
    const auto mix = [&](int n, int o) { return static_cast<uint8_t>(static_cast<int>(n * a + (1 - a) * o + 0.5)); };
    EXPECT_EQ(copyRgb(4, 1), (Rgb{mix(100, 255), mix(100, 0), mix(100, 0)}));
    // Op 4 turns blending off again.
    ASSERT_EQ(alpha(4), 0);
    EXPECT_FALSE(ds_->blendOn);
}

TEST_F(ScreenDepth, ShadedPixelsSwapBlackAndWhiteUnderLightingOnAWhiteBackground) {
    open(nullptr);
    begin();
    ds_->whiteBackground = true;
    ds_->lightingOn = true;
    const double white[3] = {255, 255, 255}, black[3] = {0, 0, 0}, other[3] = {1, 2, 3};
    // Each span covers one pixel on row 0: white is stored as black, black as white, and any other
    // colour as given.
    plotlib::qqwzspan(*state_, 0, 0, 0, white, white, 0, 0);
    plotlib::qqwzspan(*state_, 1, 1, 0, black, black, 0, 0);
    plotlib::qqwzspan(*state_, 2, 2, 0, other, other, 0, 0);
    EXPECT_EQ(copyRgb(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(copyRgb(1, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(copyRgb(2, 0), (Rgb{1, 2, 3}));
}

TEST_F(ScreenDepth, IndexSpansInterpolateTableIndices) {
    for (const char* screen : {static_cast<const char*>(nullptr), "640x480x8"}) {
        SCOPED_TRACE(screen != nullptr ? screen : "32");
        open(screen, 1);
        begin();
        plotlib::qqwispan(*state_, 0, 10, 2, 1, 21);  // index 1 + 2 i
        // Pixel i gets index 1 + 2i, so pixel 5 gets 11; the 32-bit screen reads the index back,
        // and the palette screen gives what unidx maps its stored index to.
        for (int i = 0; i <= 10; ++i) {
            int colour = -1;
            plotlib::qqwrpix(*state_, i, 2, colour, 0);
            EXPECT_EQ(colour, screen == nullptr ? 1 + 2 * i : plotlib::qqwunidx(*ds_, plotlib::qqwindex(*ds_, 1 + 2 * i)))
                << i;
        }
        end();
        ScreenCanvas::TearDown();
        state_ = nullptr;
        t_ = nullptr;
        initialPalette_ = nullptr;
    }
}

TEST_F(ScreenDepth, GouraudTrianglesReachTheWindowSpanWriters) {
    open(nullptr);
    // qqwtrins sends triangles to the window span writers; the last line of the test undoes this
    // with a null.
    plotlib::qqwtrins();
    begin();
    const double xs[3] = {5, 25, 5}, ys[3] = {5, 5, 25}, zs[3] = {0, 0, 0};
    const double r[3] = {1, 1, 1}, g[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    plotlib::qqgour3d(*state_, xs, ys, zs, r, g, b, kScreen);
    // (8, 8) lies inside the triangle (5,5), (25,5), (5,25) and shows full red from r = 1; (24,
    // 24) lies past its long side, since x + y = 48 > 30.
    EXPECT_EQ(copyRgb(8, 8), (Rgb{255, 0, 0}));
    EXPECT_NE(copyRgb(24, 24), (Rgb{255, 0, 0}));
    plotlib::setWindowTriangleCalls(nullptr);
}

// ---- transparency buffer on the screen ----

TEST_F(ScreenDepth, HalfTransparentPixelOverBlackGivesScaledSource) {
    open(nullptr);
    ds_->screenOpen = true;
    plotlib::qqwrect(*state_, 0, 0, kWidth, kHeight, 0x01000000);
    // Op 1 points pixelBits at the transparency buffer, 4 bytes per pixel, and sets drawTarget to
    // 2.
    ASSERT_EQ(alpha(1), 0);
    EXPECT_EQ(ds_->drawTarget, 2);
    EXPECT_EQ(ds_->pixelBits, ds_->alphaBuffer);
    EXPECT_EQ(ds_->alphaRowBytes, 4 * kWidth);
    uint8_t* p = ds_->alphaBuffer + 4 * (3 * kWidth + 4);
    p[0] = 200;
    p[1] = 100;
    p[2] = 7;
    p[3] = 128;
    ASSERT_EQ(alpha(2), 0);
    // Alpha 128 over black scales each channel by (128 + 1) / 256: 200 gives 100, 100 gives 50 and
    // 7 gives 3.
    EXPECT_EQ(rgb(4, 3), (Rgb{(200 * 129) >> 8, (100 * 129) >> 8, (7 * 129) >> 8}));
    // The blend clears the pixel's alpha byte and puts drawing back on target 0 with pixelBits
    // null.
    EXPECT_EQ(p[3], 0);
    EXPECT_EQ(ds_->drawTarget, 0);
    EXPECT_EQ(ds_->pixelBits, nullptr);
}

TEST_F(ScreenDepth, EmptyTransparencyBufferBlendsNothing) {
    open(nullptr);
    ds_->screenOpen = true;
    plotlib::qqwrect(*state_, 0, 0, kWidth, kHeight, 9);
    std::vector<uint8_t> before(t_->bitsSize);
    wl::GetBitmapBits(bitmap_, t_->bitsSize, before.data());
    ASSERT_EQ(alpha(1), 0);
    // With nothing drawn into the buffer, qqwcaptr reports 0 and the blend leaves every bitmap
    // byte as it was.
    EXPECT_EQ(plotlib::qqwcaptr(*state_), 0);
    ASSERT_EQ(alpha(2), 0);
    std::vector<uint8_t> after(t_->bitsSize);
    wl::GetBitmapBits(bitmap_, t_->bitsSize, after.data());
    EXPECT_EQ(after, before);
}

TEST_F(ScreenDepth, BlendDuringDirectAccessSurvivesItsEnd) {
    open(nullptr);
    ds_->screenOpen = true;
    begin();
    ASSERT_EQ(alpha(1), 0);
    uint8_t* p = ds_->alphaBuffer + 4 * (1 * kWidth + 1);
    p[0] = 50;
    p[1] = 60;
    p[2] = 70;
    p[3] = 255;
    ASSERT_EQ(alpha(2), 0);
    // The blended pixel, at alpha 255 and so exactly (50, 60, 70), is still there after end():
    // ending direct access does not put back the pixels from before the blend.
    EXPECT_EQ(end(), 0);
    EXPECT_EQ(rgb(1, 1), (Rgb{50, 60, 70}));
}

TEST_F(ScreenDepth, BlendOnAPaletteDisplayStoresTheNearestEntry) {
    open("640x480x8", 1);
    ds_->screenOpen = true;
    ASSERT_EQ(alpha(1), 0);
    // The source takes palette entry 41's colour at full alpha, so reading back gives entry 41's
    // stored index through unidx.
    const auto e = screentest::entryRgb(41);
    uint8_t* p = ds_->alphaBuffer + 4 * (2 * kWidth + 2);
    p[0] = e[0];
    p[1] = e[1];
    p[2] = e[2];
    p[3] = 255;
    ASSERT_EQ(alpha(2), 0);
    begin();
    int colour = -1;
    plotlib::qqwrpix(*state_, 2, 2, colour, 0);
    EXPECT_EQ(colour, plotlib::qqwunidx(*ds_, plotlib::qqwindex(*ds_, 41)));
}

// ---- the raster page ----

class PageDepth : public rastertest::PageTest {};

TEST_F(PageDepth, RasterPageBlendKeepsTheSourceAlphaAndClearsTheBuffer) {
    // Pages opened with last argument 1 are read with rgba() and get a transparency buffer from op
    // 1; those opened with 0 are read with index().
    open(20, 10, 1);
    int error = -1;
    plotlib::qqwalpha(state(), 1, error);
    ASSERT_EQ(error, 0);
    ASSERT_NE(ds().alphaBuffer, nullptr);
    EXPECT_EQ(ds().pixelBits, ds().alphaBuffer);
    plotlib::qqvclr(state(), 0x01102030);
    ds().alphaValue = 128;
    plotlib::qqvline(state(), 2, 2, 3);
    plotlib::qqvline(state(), 6, 2, 2);
    plotlib::qqwalpha(state(), 2, error);
    ASSERT_EQ(error, 0);
    // After the blend, drawing goes back to the page itself.
    EXPECT_EQ(ds().pixelBits, ds().pageBits);
    // (4, 2) ends as the clear colour's channels times 129/256 with alpha 128 kept: 0x30 gives 24,
    // 0x20 gives 16 and 0x10 gives 8; (4, 3) stays all zero, and every alpha byte of the buffer is
    // cleared.
    EXPECT_EQ(rgba(4, 2), (rastertest::Rgba{(0x30 * 129) >> 8, (0x20 * 129) >> 8, (0x10 * 129) >> 8, 128}));
    EXPECT_EQ(rgba(4, 3), (rastertest::Rgba{0, 0, 0, 0}));
    for (int i = 0; i < 20 * 10; ++i) ASSERT_EQ(ds().alphaBuffer[4 * i + 3], 0);
}

TEST_F(PageDepth, IndexedPageDrawsStraightOntoThePage) {
    open(20, 10, 0);
    int error = -1;
    plotlib::qqwalpha(state(), 1, error);
    EXPECT_EQ(error, 0);
    // An indexed page gets no buffer: op 1 leaves drawing on the page, and op 2 still returns 0.
    EXPECT_EQ(ds().alphaBuffer, nullptr);
    EXPECT_EQ(ds().pixelBits, ds().pageBits);
    plotlib::qqvclr(state(), 5);
    plotlib::qqvline(state(), 2, 2, 3);
    plotlib::qqvline(state(), 6, 2, 2);
    plotlib::qqwalpha(state(), 2, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(index(4, 2), 5);
}

TEST_F(PageDepth, ZLinesAndDepthClearOnThePage) {
    open(20, 10, 1, 2);
    int error = -1;
    plotlib::qqwdepth(state(), 0, kPage, error);
    ASSERT_EQ(error, 0);
    ds().alphaValue = 77;
    const double xs[2] = {1, 8}, ys[2] = {4, 4}, zs[2] = {0.2, 0.2};
    plotlib::qqwzline(state(), xs, ys, zs, 0x01030201, kPage);
    // The z-line stores the current alphaValue, 77, in the pixel's fourth byte; a second line at
    // 0.9, behind 0.2, leaves the pixel as it was.
    EXPECT_EQ(rgba(5, 4), (rastertest::Rgba{1, 2, 3, 77}));
    const double far[2] = {0.9, 0.9};
    plotlib::qqwzline(state(), xs, ys, far, 0x01FFFFFF, kPage);
    EXPECT_EQ(rgba(5, 4), (rastertest::Rgba{1, 2, 3, 77}));
    // Op 3 clears the page to white with alpha 0.
    plotlib::qqwdepth(state(), 3, kPage, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(rgba(5, 4), (rastertest::Rgba{255, 255, 255, 0}));
    // Op 0 while depth is still on is refused with 2.
    plotlib::qqwdepth(state(), 0, kPage, error);
    EXPECT_EQ(error, 2);
}

}  // namespace

}  // namespace depth_transparency_test
