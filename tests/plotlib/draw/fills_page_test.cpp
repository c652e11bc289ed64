// Fills, symbols and frames on the raster page: the device paths seen in
// pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "plotlib/dispatch/dispatch.h"
#include "plotlib/draw/fills.h"
#include "plotlib/draw/line_styles.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/raster/line_rasteriser.h"
#include "tests/plotlib/raster/page_fixture.h"

namespace fills_page_test {

namespace {

// Opens a 400 by 300 raster page and sets a state to match, with device extents 399 and 299, a
// solid one-unit dash, width 1, default fill and symbol settings, pattern 0 and colour 255.
class FillPageTest : public rastertest::PageTest {
protected:
    void SetUp() override {
        open(400, 300, 0);
        loadTestTable();
        plotlib::LibraryState& s = state();
        s.level = 1;
        s.deviceCode = 604;
        s.deviceScale = 1.0;
        s.unitScale = 1.0;
        s.degToRad = 0.01745329277777778;
        s.pageWidthDev = 399;
        s.pageHeightDev = 299;
        plotlib::qqlindef(s);
        s.dashCount = 1;
        s.dashLength[0] = 1;
        s.lineWidth = 1;
        plotlib::qqdshrst(s);
        plotlib::qqfildef(s);
        plotlib::qqsymdef(s);
        plotlib::qqselpat(s, 0);
        plotlib::qqsetclr(s, 255);
    }
    // qqflush empties the line pipeline and qqvflush passes the device output to the page; pixels
    // can only be checked after both.
    void flush() { plotlib::qqflush(state()); plotlib::qqvflush(ds()); }
};

// Pattern 16 fills the whole inside, corner pixel (21,21) included, and leaves the pixels beyond x
// = 120 and y = 80 unset.
TEST_F(FillPageTest, SolidPolygonIsFilledByThePage) {
    plotlib::qqselpat(state(), 16);
    double xs[4] = {20, 120, 120, 20};
    double ys[4] = {20, 20, 80, 80};
    plotlib::qqfilply(state(), xs, ys, 4);
    flush();
    EXPECT_TRUE(drawn(70, 50));
    EXPECT_TRUE(drawn(21, 21));
    EXPECT_FALSE(drawn(130, 50));
    EXPECT_FALSE(drawn(70, 90));
}

// Only horizontal hatch lines set both x = 200 and x = 300 on the same row. A height of about 260
// at spacing 27 gives roughly ten such rows, hence the range of 8 to 12.
TEST_F(FillPageTest, HatchLinesLeaveGapsBetweenThem) {
    plotlib::qqselpat(state(), 10);  // 0 and 90 degrees, 27 apart
    double xs[4] = {150, 390, 390, 150};
    double ys[4] = {20, 20, 280, 280};
    plotlib::qqfilply(state(), xs, ys, 4);
    flush();
    int rows = 0;
    for (int y = 21; y < 280; ++y) rows += drawn(200, y) && drawn(300, y) ? 1 : 0;
    // Horizontal lines at multiples of 27 (and the vertical lines cross at
    // their own columns, not at 200 or 300 unless on a multiple).
    EXPECT_GE(rows, 8);
    EXPECT_LE(rows, 12);
    EXPECT_TRUE(drawn(200, 27));
    // (201, 40) lies on neither a horizontal line nor a vertical one, so it stays unset.
    EXPECT_FALSE(drawn(201, 40));
}

// The filled circle of size 20 at (50,200) covers (55,205), but (50,215) lies 15 away, outside it.
// The frame of thickness 3 grows outward from the rectangle's edge, one pixel per ring.
TEST_F(FillPageTest, SymbolsAndFramesTakeTheFastPath) {
    state().symbolSize = 20;
    plotlib::qqsymb(state(), 21, 50, 200);  // filled circle
    plotlib::qqframe(state(), 20, 240, 60, 40, 3, 0);
    flush();
    EXPECT_TRUE(drawn(50, 200));
    EXPECT_TRUE(drawn(55, 205));
    EXPECT_FALSE(drawn(50, 215));
    // Rings 0, 1 and 2 outside the frame's top-left corner; none at 3.
    EXPECT_TRUE(drawn(20, 240));
    EXPECT_TRUE(drawn(19, 239));
    EXPECT_TRUE(drawn(18, 238));
    EXPECT_FALSE(drawn(17, 237));
    EXPECT_FALSE(drawn(21, 241));
    EXPECT_EQ(state().vectorCount, 12);
}

// The rectangle covers 300..310 by 10..15 inclusive, which is 11 * 6 pixels; the point at (5,5)
// adds one more, and the huge and NaN points add none.
TEST_F(FillPageTest, RectangleAndPoint) {
    plotlib::qqfilrct(state(), 300, 10, 310, 15, 3);
    plotlib::qqsetpnt(state(), 5, 5, 3);
    plotlib::qqsetpnt(state(), 1.0e300, -1.0e300, 3);  // off the page: nothing
    plotlib::qqsetpnt(state(), NAN, 5, 3);
    flush();
    EXPECT_EQ(index(300, 10), 3);
    EXPECT_EQ(index(310, 15), 3);
    EXPECT_FALSE(drawn(311, 15));
    EXPECT_EQ(index(5, 5), 3);
    EXPECT_EQ(drawnPixels().size(), 11u * 6u + 1u);
}

}  // namespace

}  // namespace fills_page_test
