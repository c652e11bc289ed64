// Screen drawing and colours on a headless back buffer: palette slots, the
// screen polyline buffer, rectangles, points, polygons, symbols, triangles,
// direct pixel access and the GL device without a rendering context; and the
// GL device's polygon fill in an OpenGL context without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/window/window.h"
#include "plotlib/raster/colour_triangles.h"
#include "plotlib/screen/screen_drawing.h"
#include "plotlib/screen/window_erase.h"
#include "plotlib/screen/window_table.h"
#include "tests/plotlib/screen/offscreen_gl.h"
#include "tests/plotlib/screen/page_polygon.h"
#include "tests/plotlib/screen/screen_canvas.h"

namespace screen_drawing_test {

namespace {

using screentest::entryRgb;
using screentest::ScreenCanvas;
namespace wl = winlayer;

struct SlotCase {
    const char* screen;
    int tableKind;
    int index;
    int slot;
    int entry;  // table entry the slot shows
};

class PaletteSlots : public ScreenCanvas, public ::testing::WithParamInterface<SlotCase> {};

// A colour index reaches its palette slot, the slot holds the table entry of
// the inverse mapping, and a point drawn in the index shows that entry.
TEST_P(PaletteSlots, IndexUsesSlotShowingItsEntry) {
    const SlotCase c = GetParam();
    open(c.screen, c.tableKind);
    plotlib::qqwpnt(*state_, 5, 6, c.index);
    EXPECT_EQ(plotlib::qqwslot(*ds_, *t_, c.index), c.slot);
    EXPECT_EQ(static_cast<uint32_t>(t_->colourRef), wl::PALETTEINDEX(c.slot));
    EXPECT_EQ(ds_->currentIndex, c.slot);
    wl::PALETTEENTRY e{};
    ASSERT_EQ(wl::GetPaletteEntries(t_->palette, static_cast<wl::UINT>(c.slot), 1, &e), 1u);
    const auto want = entryRgb(c.entry);
    EXPECT_EQ(e.peRed, want[0]);
    EXPECT_EQ(e.peGreen, want[1]);
    EXPECT_EQ(e.peBlue, want[2]);
    EXPECT_EQ(rgb(5, 6), want);
}

INSTANTIATE_TEST_SUITE_P(Displays, PaletteSlots,
                         ::testing::Values(SlotCase{"640x480x8", 1, 1, 1, 1}, SlotCase{"640x480x8", 1, 2, 1, 1},
                                           SlotCase{"640x480x8", 1, 255, 128, 255},
                                           SlotCase{"640x480x8", 1, 0, 0, 0}, SlotCase{"640x480x8", 1, 256 + 4, 2, 3},
                                           SlotCase{"640x480x4", 1, 128, 8, 137},
                                           SlotCase{"640x480x4", 1, 255, 15, 255},
                                           SlotCase{"640x480x4", 1, 1, 1, 1}, SlotCase{"640x480x8", 0, 9, 1, 1},
                                           SlotCase{"640x480x8", 0, 16, 8, 8}, SlotCase{"640x480x4", 7, 17, 1, 1}));

class ScreenDrawing : public ScreenCanvas {
protected:
    void SetUp() override { open(nullptr); }
};

// Index colours on a true-colour display read the loaded table too.
TEST_F(ScreenDrawing, TrueColourIndexShowsLoadedTableEntry) {
    plotlib::qqwpnt(*state_, 3, 4, 77);
    EXPECT_EQ(rgb(3, 4), entryRgb(77));
    EXPECT_EQ(t_->paletteEntries[77].peRed, entryRgb(77)[0]);
    // An explicit colour is used as it is.
    plotlib::qqwpnt(*state_, 4, 4, 0x01336699);
    EXPECT_EQ(rgb(4, 4), (std::array<uint8_t, 3>{0x99, 0x66, 0x33}));
}

struct Batches {
    std::vector<std::vector<wl::POINT>> calls;
    static void sink(void* c, const wl::POINT* p, int n) {
        static_cast<Batches*>(c)->calls.emplace_back(p, p + n);
    }
};

// A move and 149 draws (150 points) reach the layer as polylines of 100 and
// 51 points, the second starting at the last point of the first.
TEST_F(ScreenDrawing, FullBufferIsHandedOnInBatchesOf100) {
    Batches b;
    plotlib::qqwplsnk(Batches::sink, &b);
    plotlib::qqwclr(*state_, 5);
    plotlib::qqwline(*state_, 0, 0, 3);
    for (int i = 1; i < 150; ++i) plotlib::qqwline(*state_, i % 60, i % 2 == 0 ? 10 : 20, 2);
    plotlib::qqwline(*state_, 0, 0, 999);
    ASSERT_EQ(b.calls.size(), 2u);
    EXPECT_EQ(b.calls[0].size(), 100u);
    EXPECT_EQ(b.calls[1].size(), 51u);
    EXPECT_EQ(b.calls[1][0].x, b.calls[0][99].x);
    EXPECT_EQ(b.calls[1][0].y, b.calls[0][99].y);
    EXPECT_EQ(rgb(59 % 60, 59 % 2 == 0 ? 10 : 20), entryRgb(5));  // point 59, end of a segment
    // op 999 keeps the last point drawn as the only point: nothing more to flush.
    plotlib::qqwflush(*state_, 1);
    EXPECT_EQ(b.calls.size(), 2u);
}

// A draw to the pen's own point adds nothing, but the following flush draws
// the single pending point; a colour change draws the pending line first.
TEST_F(ScreenDrawing, RepeatedPointIsDrawnOnceByTheFlush) {
    Batches b;
    plotlib::qqwplsnk(Batches::sink, &b);
    plotlib::qqwclr(*state_, 9);
    plotlib::qqwline(*state_, 7, 8, 3);
    plotlib::qqwflush(*state_, 1);
    EXPECT_TRUE(b.calls.empty());
    plotlib::qqwline(*state_, 7, 8, 2);
    EXPECT_EQ(t_->lineCount, 1);
    EXPECT_FALSE(lit(7, 8));
    plotlib::qqwclr(*state_, 10);
    ASSERT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(b.calls[0].size(), 1u);
    EXPECT_EQ(rgb(7, 8), entryRgb(9));
    EXPECT_EQ(litCount(), 1);
}

// Both ends of a polyline are drawn, and the layer's end pixel rule does not
// lose the last point.
TEST_F(ScreenDrawing, PolylineIncludesBothEnds) {
    plotlib::qqwclr(*state_, 3);
    plotlib::qqwline(*state_, 2, 2, 3);
    plotlib::qqwline(*state_, 12, 2, 2);
    plotlib::qqwline(*state_, 12, 9, 2);
    plotlib::qqwflush(*state_, 1);
    EXPECT_EQ(litCount(), 11 + 7);
    EXPECT_TRUE(lit(2, 2));
    EXPECT_TRUE(lit(12, 9));
}

struct RectCase {
    int x, y, w, h;
    int pixels;
};
class Rectangles : public ScreenCanvas, public ::testing::WithParamInterface<RectCase> {
protected:
    void SetUp() override { open(nullptr); }
};
TEST_P(Rectangles, CoverExactlyTheirPixels) {
    const RectCase c = GetParam();
    plotlib::qqwrect(*state_, c.x, c.y, c.w, c.h, 4);
    EXPECT_EQ(litCount(), c.pixels);
    if (c.pixels > 0) {
        EXPECT_TRUE(lit(std::max(c.x, 0), std::max(c.y, 0)));
    }
}
INSTANTIATE_TEST_SUITE_P(Sizes, Rectangles,
                         ::testing::Values(RectCase{5, 5, 0, 4, 0}, RectCase{5, 5, 4, -1, 0}, RectCase{5, 5, 1, 1, 1},
                                           RectCase{5, 5, 3, 2, 6}, RectCase{-2, -3, 4, 5, 4},
                                           RectCase{60, 40, 2147483647, 2147483647, 4 * 8}));

// Symbols stay inside x +- h, y +- h; the filled ones and those with a line
// through the middle cover the centre, the outlines leave it empty.
struct SymbolCase {
    int symbol;
    bool centre;
};
class Symbols : public ScreenCanvas, public ::testing::WithParamInterface<SymbolCase> {
protected:
    void SetUp() override { open(nullptr); }
};
TEST_P(Symbols, DrawInsideTheirBox) {
    const SymbolCase c = GetParam();
    plotlib::qqwclr(*state_, 6);
    const int x = 30, y = 20, size = 16, h = size / 2;
    plotlib::qqwsymb(*state_, c.symbol, x, y, size);
    EXPECT_GT(litCount(), 0);
    EXPECT_EQ(lit(x, y), c.centre);
    int outside = 0;
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px)
            if (lit(px, py) && (px < x - h || px > x + h || py < y - h || py > y + h)) ++outside;
    EXPECT_EQ(outside, 0);
}
INSTANTIATE_TEST_SUITE_P(
    All, Symbols,
    ::testing::Values(SymbolCase{0, false}, SymbolCase{1, false}, SymbolCase{2, false}, SymbolCase{3, true},
                      SymbolCase{4, true}, SymbolCase{5, false}, SymbolCase{6, false}, SymbolCase{7, true},
                      SymbolCase{8, true}, SymbolCase{9, true}, SymbolCase{10, true}, SymbolCase{11, false},
                      SymbolCase{12, true}, SymbolCase{13, true}, SymbolCase{14, false}, SymbolCase{15, false},
                      SymbolCase{16, true}, SymbolCase{17, true}, SymbolCase{18, true}, SymbolCase{19, true},
                      SymbolCase{20, true}, SymbolCase{21, true}, SymbolCase{22, true}, SymbolCase{23, true}));

TEST_F(ScreenDrawing, UnknownSymbolDrawsNothing) {
    plotlib::qqwsymb(*state_, 24, 30, 20, 16);
    plotlib::qqwsymb(*state_, -1, 30, 20, 16);
    EXPECT_EQ(litCount(), 0);
}

// Degenerate triangles become lines that include both ends.
TEST_F(ScreenDrawing, TrianglesAndTheirDegenerateForms) {
    const int hx[] = {10, 4, 7}, hy[] = {3, 3, 3};
    plotlib::qqwtri(*state_, hx, hy, 2);
    EXPECT_EQ(litCount(), 7);
    EXPECT_TRUE(lit(4, 3));
    EXPECT_TRUE(lit(10, 3));
    const int vx[] = {20, 20, 20}, vy[] = {9, 5, 7};
    plotlib::qqwtri(*state_, vx, vy, 2);
    EXPECT_EQ(litCount(), 7 + 5);
    const int tx[] = {30, 40, 30}, ty[] = {30, 30, 40};
    plotlib::qqwtri(*state_, tx, ty, 2);
    EXPECT_TRUE(lit(32, 32));
    EXPECT_FALSE(lit(39, 39));
}

TEST_F(ScreenDrawing, PolygonFillsInCurrentColour) {
    plotlib::qqwclr(*state_, 12);
    const double xs[] = {10.2, 20.4, 20.4, 10.2}, ys[] = {10, 10, 20, 20};
    int error = -1;
    plotlib::qqwpoly(*state_, xs, ys, 4, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(rgb(15, 15), entryRgb(12));
    EXPECT_FALSE(lit(25, 15));
    // Coordinates far outside the int range do not overflow.
    const double far[] = {1e300, -1e300, 0, 1e300};
    plotlib::qqwpoly(*state_, far, ys, 4, error);
    EXPECT_EQ(error, 0);
}

TEST_F(ScreenDrawing, EraseFillsWithColourZero) {
    plotlib::qqwrect(*state_, 0, 0, kWidth, kHeight, 40);
    EXPECT_EQ(litCount(), kWidth * kHeight);
    plotlib::qqwerase(*state_);
    EXPECT_EQ(litCount(), 0);
}

// Direct access: lines go pixel by pixel into the copy, not into the back
// buffer; without the copy nothing is written anywhere.
TEST_F(ScreenDrawing, DirectAccessWritesIntoTheCopyOnly) {
    std::vector<uint8_t> copy(static_cast<size_t>(t_->bitsSize), 0);
    t_->pixelCopy = copy.data();
    ds_->directAccess = true;
    plotlib::qqwclr(*state_, 0x010000FF);
    plotlib::qqwline(*state_, 1, 1, 3);
    plotlib::qqwline(*state_, 11, 4, 2);  // Bresenham along x, both ends
    plotlib::qqwflush(*state_, 1);
    plotlib::qqwrect(*state_, 30, 30, 2, 2, 0x01FF0000);
    t_->pixelCopy = nullptr;
    ds_->directAccess = false;
    EXPECT_EQ(litCount(), 0);
    auto at = [&](int x, int y) { return copy.data() + y * t_->bitmapInfo.rowBytes + 4 * x; };
    int red = 0, blue = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            red += at(x, y)[2] == 0xFF ? 1 : 0;
            blue += at(x, y)[0] == 0xFF ? 1 : 0;
        }
    EXPECT_EQ(red, 11);
    EXPECT_EQ(blue, 4);
    EXPECT_EQ(at(1, 1)[2], 0xFF);
    EXPECT_EQ(at(11, 4)[2], 0xFF);
    EXPECT_EQ(at(6, 2)[2], 0xFF);  // the error term starts at -(10 / 2): y steps after x = 2, 6 and 9

    // Direct access on without a copy: nothing is written, nothing breaks.
    ds_->directAccess = true;
    plotlib::qqwline(*state_, 1, 1, 3);
    plotlib::qqwline(*state_, 40, 40, 2);
    plotlib::qqwflush(*state_, 1);
    plotlib::qqwsetpx(*state_, 3, 3);
    plotlib::qqwrect(*state_, 0, 0, 5, 5, 7);
    plotlib::qqwpnt(*state_, 2, 2, 7);
    ds_->directAccess = false;
    EXPECT_EQ(litCount(), 0);
}

// The copy is only written inside its bounds.
TEST_F(ScreenDrawing, DirectPixelsOutsideTheCopyAreDropped) {
    std::vector<uint8_t> copy(static_cast<size_t>(t_->bitsSize) + 64, 0xAB);
    std::fill(copy.begin(), copy.begin() + t_->bitsSize, 0);
    t_->pixelCopy = copy.data();
    ds_->directAccess = true;
    plotlib::qqwclr(*state_, 0x01FFFFFF);
    for (int p : {-1, kWidth, kHeight, 1 << 30}) {
        plotlib::qqwsetpx(*state_, p, 0);
        plotlib::qqwsetpx(*state_, 0, p);
    }
    plotlib::qqwline(*state_, -100, -100, 3);
    plotlib::qqwline(*state_, 200, 200, 2);
    plotlib::qqwflush(*state_, 1);
    t_->pixelCopy = nullptr;
    ds_->directAccess = false;
    for (size_t i = static_cast<size_t>(t_->bitsSize); i < copy.size(); ++i) ASSERT_EQ(copy[i], 0xAB);
    EXPECT_EQ(copy[0], 0xFF);  // the diagonal crosses (0, 0)
}

// The GL device without a rendering context draws its lines through the
// software back buffer.
TEST_F(ScreenDrawing, GlSegmentsWithoutContextUseTheBackBuffer) {
    ASSERT_FALSE(ds_->glMode);
    plotlib::qqwclr(*state_, 8);
    plotlib::qqwglseg(*state_, 2.2, 3.0, 9.6, 3.0);
    plotlib::qqwglseg(*state_, 9.6, 3.0, 9.6, 6.4);
    plotlib::qqwflush(*state_, 1);
    EXPECT_EQ(litCount(), 9 + 3);
    EXPECT_TRUE(lit(10, 6));
}

// Wide pens: a lone point with square caps is a square of the pen's width.
TEST_F(ScreenDrawing, LonePointWithSquareCapsIsASquare) {
    ds_->penWidth = 4;
    ds_->lineCap = 2;
    plotlib::qqwclr(*state_, 3);
    plotlib::qqwline(*state_, 20, 20, 3);
    plotlib::qqwline(*state_, 20, 20, 2);
    plotlib::qqwflush(*state_, 1);
    EXPECT_EQ(litCount(), 16);
    EXPECT_TRUE(lit(18, 18));
    EXPECT_TRUE(lit(21, 21));
}

}  // namespace

namespace {

// On palette displays the copy holds system palette entries: a point written
// through direct access shows the same colour as one drawn through the layer.
class DirectPalette : public ScreenCanvas, public ::testing::WithParamInterface<const char*> {};
TEST_P(DirectPalette, CopiedIndexShowsTheTableColour) {
    open(GetParam());
    plotlib::qqwpnt(*state_, 2, 2, 7);
    std::vector<uint8_t> copy(static_cast<size_t>(t_->bitsSize));
    ASSERT_EQ(wl::GetBitmapBits(bitmap_, static_cast<long>(copy.size()), copy.data()), static_cast<long>(copy.size()));
    t_->pixelCopy = copy.data();
    ds_->directAccess = true;
    plotlib::qqwpnt(*state_, 5, 5, 7);
    plotlib::qqwrect(*state_, 10, 10, 2, 2, 7);
    wl::SetBitmapBits(bitmap_, static_cast<wl::DWORD>(copy.size()), copy.data());
    t_->pixelCopy = nullptr;
    ds_->directAccess = false;
    EXPECT_EQ(rgb(5, 5), rgb(2, 2));
    EXPECT_EQ(rgb(11, 11), rgb(2, 2));
    EXPECT_NE(rgb(5, 5), background());
}
INSTANTIATE_TEST_SUITE_P(Depths, DirectPalette, ::testing::Values("640x480x8", "640x480x4", "640x480x32"));

}  // namespace

namespace {

// Once the screen has a colour, the colour-interpolated triangles of a GDI
// window go to the window's span writers, into the copied bits.
TEST_F(ScreenDrawing, ShadedTrianglesReachTheWindowSpans) {
    plotlib::setWindowTriangleCalls(nullptr);
    plotlib::qqwclr(*state_, 1);
    std::vector<uint8_t> copy(static_cast<size_t>(t_->bitsSize), 0);
    t_->pixelCopy = copy.data();
    ds_->directAccess = true;
    const int xs[] = {10, 30, 10}, ys[] = {10, 10, 30}, cs[] = {50, 50, 50};
    plotlib::qqgour2d(*state_, xs, ys, cs, 72);
    t_->pixelCopy = nullptr;
    ds_->directAccess = false;
    const uint8_t* p = copy.data() + 12 * t_->bitmapInfo.rowBytes + 4 * 12;
    EXPECT_EQ(p[2], entryRgb(50)[0]);
    EXPECT_EQ(p[1], entryRgb(50)[1]);
    EXPECT_EQ(p[0], entryRgb(50)[2]);
    EXPECT_EQ(copy[40 * t_->bitmapInfo.rowBytes + 4 * 40], 0);
}

}  // namespace

namespace {

// The GL device in an OpenGL context: polygons of other than three or four
// points are filled row by row, and give the pixels that the raster page's
// polygon fill gives, crossings, pairs, clipping and the crossing limit
// alike.
class GlPolygonFill : public ScreenCanvas {
protected:
    void SetUp() override {
        open(nullptr);
        gl_ = std::make_unique<screentest::OffscreenGl>(kWidth, kHeight);
        ASSERT_TRUE(gl_->ready()) << "no OpenGL context on EGL's surfaceless platform";
        ds_->glMode = true;
    }
    void TearDown() override {
        if (ds_ != nullptr) ds_->glMode = false;
        gl_.reset();
        ScreenCanvas::TearDown();
    }

    std::unique_ptr<screentest::OffscreenGl> gl_;
};

struct GlFillCase {
    const char* name;
    std::vector<double> xs, ys;
    int error;  // 1: a row meets more crossings than are kept
};

std::vector<GlFillCase> glFillCases() {
    std::vector<GlFillCase> cases = {
        {"convex hexagon", {10.3, 30.6, 45.2, 38.9, 18.4, 6.7}, {5.2, 3.8, 15.5, 33.4, 40.6, 22.1}, 0},
        // Crossing edges: the middle lies between the second and third
        // crossing of its rows and stays empty.
        {"pentagram", {32, 43.756, 12.979, 51.021, 20.244}, {4, 40.18, 17.82, 17.82, 40.18}, 0},
        {"reaching past every edge", {-10.5, 30.2, 75.8, 70.1, 20.6}, {-6.3, -12.0, 20.4, 60.2, 52.7}, 0},
        // Whole-number vertices on rows, horizontal edges, two spans a row.
        {"letter U", {5, 55, 55, 40, 40, 25, 25, 5}, {5, 5, 30, 30, 15, 15, 30, 30}, 0},
        {"two points", {10.4, 50.2}, {10.0, 40.6}, 0},
    };
    // A zigzag of 110 edges across rows 5 to 40, closed along the bottom:
    // more than 99 crossings in those rows.
    GlFillCase comb{"more crossings than kept", {}, {}, 1};
    for (int i = 0; i < 110; ++i) {
        comb.xs.push_back(1 + 0.55 * i);
        comb.ys.push_back(i % 2 == 0 ? 40 : 5);
    }
    comb.xs.insert(comb.xs.end(), {62.0, 1.0});
    comb.ys.insert(comb.ys.end(), {45.0, 45.0});
    cases.push_back(comb);
    return cases;
}

TEST_F(GlPolygonFill, RowsEqualTheRasterPagePolygon) {
    const plotlib::ColourValue colour = 0x0140C0E0;
    for (const GlFillCase& c : glFillCases()) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT);
        plotlib::qqwclr(*state_, colour);
        int error = -1;
        plotlib::qqwpoly(*state_, c.xs.data(), c.ys.data(), static_cast<int>(c.xs.size()), error);
        EXPECT_EQ(error, c.error);
        const std::vector<uint8_t> gl = gl_->rgbRows();
        int overflow = -1;
        const std::vector<uint8_t> page = screentest::pagePolygonRgb(kWidth, kHeight, colour, c.xs, c.ys, overflow);
        EXPECT_EQ(overflow, c.error);
        ASSERT_EQ(gl.size(), page.size());
        int filled = 0, differ = 0, first = -1;
        for (size_t i = 0; i < page.size(); i += 3) {
            filled += page[i] == 0xE0 && page[i + 1] == 0xC0 && page[i + 2] == 0x40 ? 1 : 0;
            if (gl[i] != page[i] || gl[i + 1] != page[i + 1] || gl[i + 2] != page[i + 2]) {
                if (first < 0) first = static_cast<int>(i / 3);
                ++differ;
            }
        }
        EXPECT_GT(filled, 20);
        EXPECT_EQ(differ, 0) << "first at " << first % kWidth << "," << first / kWidth;
    }
}

}  // namespace

}  // namespace screen_drawing_test
