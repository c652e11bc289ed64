/*
 * Tests the raster page routines through the shared page fixture. Each test opens a page with
 * qqvopen or the fixture's open(), draws or edits it, and then reads the driver state from ds()
 * and the pixels back. Every case ends with qqvfree so the next case opens a new page. Further
 * cases call routines after a failed open, after a free, or with no driver state, and expect them
 * to write nothing.
 */
#include "plotlib/raster/raster_page.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plotlib/raster/line_rasteriser.h"
#include "tests/plotlib/raster/page_fixture.h"

namespace raster_page_test {

namespace {

using rastertest::Rgba;

class RasterPageTest : public rastertest::PageTest {};

// With sizeGiven 0 the given width and height are ignored. A landscape page (width greater than
// height) gets 853 by 603, and any other page, a square one included, gets 603 by 853. With
// sizeGiven 1 the given size is used whatever the page shape. Indexed pages use one byte per
// pixel, so alphaRowBytes equals the width, and the clip rectangle spans the whole page.
TEST_F(RasterPageTest, DefaultAndGivenSizes) {
    struct Case {
        const char* what;
        int pageWidth, pageHeight;
        int width, height, sizeGiven;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"landscape page", 2969, 2099, 0, 0, 0, 853, 603},
        {"portrait page", 2099, 2969, 0, 0, 0, 603, 853},
        {"square page counts as portrait", 1000, 1000, 0, 0, 0, 603, 853},
        {"size given through window", 2969, 2099, 320, 200, 1, 320, 200},
        {"given size on a portrait page", 2099, 2969, 1000, 10, 1, 1000, 10},
    };
    for (const Case& c : cases) {
        // status starts at -1 so the assertion proves qqvopen wrote it; w and h are both inputs
        // and outputs.
        int w = c.width, h = c.height, status = -1;
        plotlib::qqvopen(state(), c.pageWidth, c.pageHeight, w, h, c.sizeGiven, 0, 0, status);
        ASSERT_EQ(status, 0) << c.what;
        EXPECT_EQ(w, c.expectedWidth) << c.what;
        EXPECT_EQ(h, c.expectedHeight) << c.what;
        EXPECT_EQ(ds().pixelWidth, c.expectedWidth) << c.what;
        EXPECT_EQ(ds().pixelHeight, c.expectedHeight) << c.what;
        EXPECT_EQ(ds().alphaRowBytes, c.expectedWidth) << c.what;
        EXPECT_EQ(ds().clipX1, 0);
        EXPECT_EQ(ds().clipY1, 0);
        EXPECT_EQ(ds().clipX2, c.expectedWidth - 1) << c.what;
        EXPECT_EQ(ds().clipY2, c.expectedHeight - 1) << c.what;
        EXPECT_EQ(ds().pixelBits, ds().pageBits);
        EXPECT_EQ(ds().drawTarget, 1);
        EXPECT_FALSE(ds().screenOpen);
        plotlib::qqvfree(state());
    }
}

// Colour modes 0 and 2 give one byte per pixel (17 bytes per row), and any other mode gives RGBA
// (17 × 4 = 68 bytes). On RGBA pages only background 2 gives white, and its alpha is 0. Indexed
// pages start at index 0 for every background.
TEST_F(RasterPageTest, ColourModesAndBackgrounds) {
    struct Case {
        const char* what;
        int colourMode, background;
        bool rgba;
        Rgba pixel;  // for indexed pages r holds the index
    };
    const Case cases[] = {
        {"indexed (every raster device but PPM)", 0, 0, false, {0, 0, 0, 0}},
        {"indexed, white background is still index 0", 0, 2, false, {0, 0, 0, 0}},
        {"black and white draws into an indexed page", 2, 2, false, {0, 0, 0, 0}},
        {"true colour (PPM) on black", 1, 0, true, {0, 0, 0, 0}},
        {"true colour on white: white with alpha 0", 1, 2, true, {255, 255, 255, 0}},
        {"background 1 is not white", 1, 1, true, {0, 0, 0, 0}},
        {"another colour mode counts as true colour", 5, 2, true, {255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        int w = 17, h = 9, status = -1;
        plotlib::qqvopen(state(), 2969, 2099, w, h, 1, c.background, c.colourMode, status);
        ASSERT_EQ(status, 0) << c.what;
        EXPECT_EQ(ds().alphaRgba, c.rgba) << c.what;
        EXPECT_EQ(ds().alphaRowBytes, c.rgba ? 68 : 17) << c.what;
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 17; ++x) {
                if (c.rgba) {
                    ASSERT_EQ(rgba(x, y), c.pixel) << c.what << " " << x << "," << y;
                } else {
                    ASSERT_EQ(index(x, y), c.pixel.r) << c.what;
                }
            }
        }
        // Erasing after drawing gives the same background again.
        plotlib::qqvclr(state(), 0x01112233);
        // Draws with the explicit colour just set, so qqverase has pixels to replace before (8, 4)
        // is checked against the starting background.
        plotlib::qqvhspr(ds(), 0, 4, 16);
        plotlib::qqverase(state());
        if (c.rgba) {
            EXPECT_EQ(rgba(8, 4), c.pixel) << c.what;
        } else {
            EXPECT_EQ(index(8, 4), 0) << c.what;
        }
        plotlib::qqvfree(state());
    }
}

// Every case must give status 1 and no buffers. Widths or heights of zero or less fail even when
// the product is positive (-100 × -100). Byte counts beyond INT_MAX also fail: 600000000 × 4 is
// 2.4e9 for one row; 65536 × 65536 × 4 is 2^34, which wraps to 0 in 32 bits; and the indexed 65536
// × 32768 is 2^31, one past INT_MAX.
TEST_F(RasterPageTest, SizesThatCannotBeAPageGiveStatusOne) {
    struct Case {
        const char* what;
        int width, height, colourMode;
    };
    const Case cases[] = {
        {"zero width", 0, 10, 0},
        {"negative height", 10, -1, 0},
        {"both negative (product positive)", -100, -100, 1},
        {"row length beyond the int range", 600000000, 1, 1},
        {"bytes beyond the int range (wrap in 32 bits)", 65536, 65536, 1},
        {"largest ints", INT_MAX, INT_MAX, 1},
        {"indexed, 2^31 bytes", 65536, 32768, 0},
    };
    for (const Case& c : cases) {
        int w = c.width, h = c.height, status = -1;
        plotlib::qqvopen(state(), 2969, 2099, w, h, 1, 0, c.colourMode, status);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(ds().pixelBits, nullptr) << c.what;
        EXPECT_EQ(ds().pageBits, nullptr) << c.what;
        // Drawing on a page whose opening failed touches nothing.
        plotlib::qqvline(state(), 0, 0, 3);
        plotlib::qqvline(state(), 5, 5, 2);
        plotlib::qqvline(state(), 0, 0, 999);
        plotlib::qqverase(state());
        plotlib::qqvhspi(ds(), 0, 0, 10);
        int x1, y1, x2, y2;
        plotlib::qqvbbox(state(), x1, y1, x2, y2);
        EXPECT_EQ(x2, -1) << c.what;
        int crop = 0;
        plotlib::qqvcrop(state(), 0, 0, 1, 1, crop);
        EXPECT_EQ(crop, -3) << c.what;
        plotlib::qqvfree(state());
    }
}

TEST_F(RasterPageTest, ReopeningReplacesThePage) {
    // The second open replaces the first page: 20 RGBA pixels give 80 row bytes, and freeing
    // clears pageBits.
    open(10, 10, 0);
    open(20, 5, 1);
    EXPECT_EQ(ds().pixelWidth, 20);
    EXPECT_EQ(ds().alphaRowBytes, 80);
    plotlib::qqvfree(state());
    EXPECT_EQ(ds().pageBits, nullptr);
}

// An untouched page gives (width, height, -1, -1), here (40, 30, -1, -1), so x1 > x2 marks an
// empty box. The white RGBA background does not count as drawn. The box is the minimum and maximum
// over the drawn pixels in any order: (2, 25) gives x1 = 2, (20, 3) gives y1 = 3, (38, 10) gives
// x2 = 38 and (10, 28) gives y2 = 28.
TEST_F(RasterPageTest, BoundingBox) {
    struct Case {
        const char* what;
        int colourMode, background;
        std::vector<std::pair<int, int>> pixels;
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"untouched indexed page", 0, 0, {}, 40, 30, -1, -1},
        {"untouched white RGBA page", 1, 2, {}, 40, 30, -1, -1},
        {"one pixel at (5, 7)", 0, 0, {{5, 7}}, 5, 7, 5, 7},
        {"one pixel on a white RGBA page", 1, 2, {{5, 7}}, 5, 7, 5, 7},
        {"one pixel on a black RGBA page", 1, 0, {{5, 7}}, 5, 7, 5, 7},
        {"left-most below, right-most above", 0, 0, {{20, 3}, {2, 25}, {38, 10}, {10, 28}}, 2, 3, 38, 28},
        {"the four corners", 1, 0, {{0, 0}, {39, 29}, {0, 29}, {39, 0}}, 0, 0, 39, 29},
    };
    for (const Case& c : cases) {
        open(40, 30, c.colourMode, c.background);
        loadTestTable();
        plotlib::qqvclr(state(), 3);  // blue, index 3
        for (auto [x, y] : c.pixels) plotlib::putCurrentPixel(ds(), x, y);
        int x1, y1, x2, y2;
        plotlib::qqvbbox(state(), x1, y1, x2, y2);
        EXPECT_EQ(x1, c.x1) << c.what;
        EXPECT_EQ(y1, c.y1) << c.what;
        EXPECT_EQ(x2, c.x2) << c.what;
        EXPECT_EQ(y2, c.y2) << c.what;
        plotlib::qqvfree(state());
    }
}

// The alpha byte of pixel (10, 10) is set alone and must not enlarge the box. The line from (3, 4)
// to (9, 4) is still pending when qqvbbox runs, and the box shows it is counted.
TEST_F(RasterPageTest, BoundingBoxIgnoresAlphaAndCountsPendingLines) {
    open(40, 30, 1, 2);
    // Alpha alone does not make a pixel drawn.
    plotlib::pageRow(ds(), 10)[4 * 10 + 3] = 255;
    // A line still in the point buffer is flushed first.
    plotlib::qqvclr(state(), 0x01000000);
    plotlib::qqvline(state(), 3, 4, 3);
    plotlib::qqvline(state(), 9, 4, 2);
    int x1, y1, x2, y2;
    plotlib::qqvbbox(state(), x1, y1, x2, y2);
    EXPECT_EQ(x1, 3);
    EXPECT_EQ(y1, 4);
    EXPECT_EQ(x2, 9);
    EXPECT_EQ(y2, 4);
    plotlib::qqvfree(state());
}

// A crop succeeds with status 0 only when x and y are at least 0, w and h are at least 1, and the
// rectangle stays inside the 30 × 20 page. Any other rectangle gives -3 and leaves the page as it
// was. The INT_MAX cases check sums such as 10 + INT_MAX, which do not fit in an int.
TEST_F(RasterPageTest, Cropping) {
    struct Case {
        const char* what;
        int x, y, w, h;
        int status;
    };
    const Case cases[] = {
        {"the whole page", 0, 0, 30, 20, 0},
        {"inner rectangle", 5, 3, 10, 7, 0},
        {"bottom-right pixel", 29, 19, 1, 1, 0},
        {"one pixel wider than the page", 0, 0, 31, 20, -3},
        {"one pixel higher", 0, 0, 30, 21, -3},
        {"negative x", -1, 0, 5, 5, -3},
        {"x at the width", 30, 0, 1, 1, -3},
        {"negative width", 5, 5, -3, 2, -3},
        {"zero height", 5, 5, 3, 0, -3},
        {"x + w beyond the int range", 10, 0, INT_MAX, 1, -3},
        {"y + h beyond the int range", 0, 10, 1, INT_MAX, -3},
    };
    for (int mode : {0, 1}) {
        for (const Case& c : cases) {
            open(30, 20, mode);
            // Every pixel holds a value of its position.
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 30; ++x) {
                    uint8_t* p = plotlib::pageRow(ds(), y) + (mode ? 4 * x : x);
                    // Byte 0 holds (x + 30y) mod 256, and RGBA pages also store x, y and alpha 7,
                    // so each cropped pixel can be traced to its source.
                    p[0] = static_cast<uint8_t>(x + 30 * y);
                    if (mode) {
                        p[1] = static_cast<uint8_t>(x);
                        p[2] = static_cast<uint8_t>(y);
                        p[3] = 7;
                    }
                }
            const uint8_t* before = ds().pageBits;
            // 99 is neither 0 nor -3, so the check proves qqvcrop wrote the status.
            int status = 99;
            plotlib::qqvcrop(state(), c.x, c.y, c.w, c.h, status);
            EXPECT_EQ(status, c.status) << c.what << " mode " << mode;
            if (status != 0) {
                EXPECT_EQ(ds().pageBits, before) << c.what;
                EXPECT_EQ(ds().pixelWidth, 30) << c.what;
                EXPECT_EQ(ds().pixelHeight, 20) << c.what;
                const uint8_t first = mode ? rgba(13, 11).r : index(13, 11);
                // Pixel (13, 11) holds 13 + 330 = 343, stored as 87; finding it unchanged shows a
                // rejected crop kept the contents.
                EXPECT_EQ(first, static_cast<uint8_t>(13 + 330)) << c.what;
            } else {
                EXPECT_EQ(ds().pixelWidth, c.w);
                EXPECT_EQ(ds().pixelHeight, c.h);
                EXPECT_EQ(ds().alphaRowBytes, c.w * (mode ? 4 : 1));
                EXPECT_EQ(ds().pixelBits, ds().pageBits);
                EXPECT_EQ(ds().clipX2, c.w - 1);
                EXPECT_EQ(ds().clipY2, c.h - 1);
                for (int y = 0; y < c.h; ++y)
                    for (int x = 0; x < c.w; ++x) {
                        // Maps back to the source position: in the inner rectangle, cropped (0, 0)
                        // is source (5, 3), which holds 5 + 90 = 95.
                        const int ox = x + c.x, oy = y + c.y;
                        if (mode) {
                            ASSERT_EQ(rgba(x, y), (Rgba{static_cast<uint8_t>(ox + 30 * oy), static_cast<uint8_t>(ox),
                                                        static_cast<uint8_t>(oy), 7}))
                                << c.what;
                        } else {
                            ASSERT_EQ(index(x, y), static_cast<uint8_t>(ox + 30 * oy)) << c.what;
                        }
                    }
            }
            plotlib::qqvfree(state());
        }
    }
}

// After a crop, qqvfree clears pageBits, pixelBits and qqvbits. The later free and drawing must
// find nothing to release or write.
TEST_F(RasterPageTest, FreeingAfterACropReleasesTheCroppedMemoryOnce) {
    open(30, 20, 1);
    int status = -1;
    plotlib::qqvcrop(state(), 2, 2, 5, 5, status);
    ASSERT_EQ(status, 0);
    plotlib::qqvfree(state());
    EXPECT_EQ(ds().pageBits, nullptr);
    EXPECT_EQ(ds().pixelBits, nullptr);
    EXPECT_EQ(plotlib::qqvbits(state()), nullptr);
    // A second free and drawing after the free find nothing to release or
    // write (the sanitizer build would report a double free or a write).
    plotlib::qqvfree(state());
    plotlib::qqvline(state(), 0, 0, 3);
    plotlib::qqvline(state(), 4, 4, 2);
    plotlib::qqverase(state());
}

// Colours with top byte 1 are explicit, with red in the low byte, so 0x010000F0 is red 240. On
// indexed pages an explicit colour becomes the nearest table entry: 240,0,0 maps to entry 1. On
// RGBA pages it is kept as given and pageIndex is left alone. Other values are indices taken from
// their low byte: 258 gives 2, -1 gives 255, and -253 (0xFFFFFF03) gives 3. A top byte of 2 also
// marks an index.
TEST_F(RasterPageTest, CurrentColour) {
    struct Case {
        const char* what;
        int colourMode;
        int colour;
        int index;  // expected pageIndex (-1: unchanged from 200)
        Rgba rgb;   // expected currentRed/Green/Blue in r, g, b
    };
    const Case cases[] = {
        {"index on an indexed page", 0, 1, 1, {255, 0, 0, 0}},
        {"index modulo 256", 0, 258, 2, {0, 255, 0, 0}},
        {"negative index uses its low byte", 0, -1, 255, {255, 255, 255, 0}},
        {"-253 is index 3", 0, -253, 3, {0, 0, 255, 0}},
        {"explicit colour on an indexed page is the nearest entry", 0, 0x010000F0, 1, {255, 0, 0, 0}},
        {"explicit grey on an indexed page", 0, 0x01646464, 100, {100, 100, 100, 0}},
        {"explicit colour on an RGBA page is kept as asked", 1, 0x010000F0, -1, {240, 0, 0, 0}},
        {"index on an RGBA page is its table entry", 1, 2, 2, {0, 255, 0, 0}},
        {"top byte 2 is an index", 1, 0x02000003, 3, {0, 0, 255, 0}},
    };
    for (const Case& c : cases) {
        open(4, 4, c.colourMode);
        loadTestTable();
        // 200 is a sentinel, so the explicit RGBA case can show that pageIndex was not touched.
        ds().pageIndex = 200;
        plotlib::qqvclr(state(), c.colour);
        EXPECT_EQ(ds().currentColour, c.colour) << c.what;
        EXPECT_EQ(ds().pageIndex, c.index < 0 ? 200 : c.index) << c.what;
        EXPECT_EQ(ds().currentRed, c.rgb.r) << c.what;
        EXPECT_EQ(ds().currentGreen, c.rgb.g) << c.what;
        EXPECT_EQ(ds().currentBlue, c.rgb.b) << c.what;
        plotlib::qqvfree(state());
    }
}

// The table kind sets how many entries qqvvlt copies: kind 0 copies 9, kind 7 copies 16, and kinds
// 3 and 1 copy 256. Later entries keep their previous values 1, 2 and 3. Each packed entry holds
// red in bits 16–23, green in bits 8–15 and blue in the low byte, so entry 10 is red 10, green
// 245, blue 5.
TEST_F(RasterPageTest, LoadingTablesOfEachKind) {
    struct Case {
        int kind;
        int loaded;
    };
    const Case cases[] = {{0, 9}, {7, 16}, {3, 256}, {1, 256}};
    for (const Case& c : cases) {
        ds();
        for (int i = 0; i < 256; ++i) {
            ds().red[i] = 1;
            ds().green[i] = 2;
            ds().blue[i] = 3;
        }
        std::vector<int32_t> table(256);
        for (int i = 0; i < 256; ++i) table[i] = (i << 16) | ((255 - i) << 8) | (i / 2);
        plotlib::qqvvlt(state(), c.kind, table.data());
        EXPECT_EQ(ds().driverTableKind, c.kind);
        for (int i = 0; i < 256; ++i) {
            if (i < c.loaded) {
                ASSERT_EQ(ds().red[i], i) << c.kind;
                ASSERT_EQ(ds().green[i], 255 - i) << c.kind;
                ASSERT_EQ(ds().blue[i], i / 2) << c.kind;
            } else {
                ASSERT_EQ(ds().red[i], 1) << c.kind << " entry " << i;
                ASSERT_EQ(ds().green[i], 2) << c.kind;
                ASSERT_EQ(ds().blue[i], 3) << c.kind;
            }
        }
    }
}

TEST_F(RasterPageTest, LoadingATableWithoutDriverStateDoesNothing) {
    const int32_t table[9] = {};
    // With no driver state, qqvvlt loads nothing and does not create one.
    plotlib::qqvvlt(state(), 0, table);
    EXPECT_EQ(plotlib::driverStateOf(state()), nullptr);
}

TEST_F(RasterPageTest, PictureReadsBackWithAnIndependentReader) {
    // A small drawing on an RGBA page, written as PPM and identified by
    // netpbm's reader (when it is installed).
    open(64, 48, 1, 2);
    loadTestTable();
    plotlib::qqvclr(state(), 1);
    plotlib::qqvline(state(), 2, 2, 3);
    plotlib::qqvline(state(), 61, 45, 2);
    plotlib::qqvclr(state(), 0x01FF0000);
    plotlib::qqvline(state(), 2, 45, 3);
    plotlib::qqvline(state(), 61, 2, 2);
    // Flushes pending line points onto the page before it is written out.
    plotlib::qqvflush(ds());
    const std::string path = testing::TempDir() + "raster_page_test.ppm";
    ASSERT_TRUE(writeNetpbm(path));
    // The PPM has already been written and checked by writeNetpbm; only the outside reader's check
    // is skipped when pnmfile is missing.
    if (std::system("command -v pnmfile >/dev/null 2>&1") != 0) GTEST_SKIP() << "pnmfile not installed";
    const std::string command = "pnmfile " + path;
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    EXPECT_EQ(pclose(pipe), 0);
    // The header pnmfile reports must give raw PPM, 64 by 48, and maxval 255, matching the page
    // opened above.
    EXPECT_NE(std::string(line).find("PPM raw, 64 by 48  maxval 255"), std::string::npos) << line;
    std::remove(path.c_str());
}

TEST_F(RasterPageTest, RoutinesWithoutADriverStateMakeNone) {
    // The outputs start at 0 and 9 so the checks prove which ones the routines wrote.
    int status = 0, x1 = 9, y1 = 9, x2 = 9, y2 = 9;
    plotlib::qqvclr(state(), 5);
    plotlib::qqverase(state());
    plotlib::qqvline(state(), 1, 1, 3);
    plotlib::qqvline(state(), 5, 5, 2);
    plotlib::qqvcrop(state(), 0, 0, 1, 1, status);
    // Without a driver state, qqvcrop still reports -3, qqvbbox reports an empty box, and no
    // routine creates a driver state.
    EXPECT_EQ(status, -3);
    plotlib::qqvbbox(state(), x1, y1, x2, y2);
    EXPECT_EQ(x2, -1);
    EXPECT_EQ(y2, -1);
    plotlib::qqvfree(state());
    EXPECT_EQ(plotlib::qqvbits(state()), nullptr);
    EXPECT_EQ(plotlib::driverStateOf(state()), nullptr);
}

}  // namespace

}  // namespace raster_page_test
