// The device layer: colours and points as each device receives them.
#include "plotlib/dispatch/dispatch.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "plotlib/core/state.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/gravex.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/line_rasteriser.h"
#include "plotlib/raster/raster_page.h"
#include "tests/support/plot_device.h"

namespace dispatch_test {

namespace {

using plotlib::DispatchRecord;
using testsupport::PlotDevice;

// Collects what the device layer hands to the writers while it lives.
class Recorder {
public:
    // Registers take as the dispatch sink with this object as its context; the destructor clears
    // the sink so no pointer to a destroyed Recorder remains registered.
    Recorder() { plotlib::qqdspsnk(&Recorder::take, this); }
    ~Recorder() { plotlib::qqdspsnk(nullptr, nullptr); }
    std::vector<DispatchRecord> records;

private:
    // Casts the context back to the Recorder and appends a copy of each record in the order it was
    // dispatched.
    static void take(void* self, const DispatchRecord& r) { static_cast<Recorder*>(self)->records.push_back(r); }
};

TEST(Dispatch, ExplicitColourOnPostScriptWritesItsBytesAndF) {
    struct Case {
        plotlib::ColourValue colour;
        const char* text;
    } cases[] = {
        {0x010000FF, "255 0 0 f "},
        {0x01FF0000, "0 0 255 f "},
        {0x01123456, "86 52 18 f "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlotDevice dev(501, 1.0, 2969, 2099, 24);
        plotlib::qqsetclr(dev.state(), c.colour);
        EXPECT_EQ(dev.waiting(), c.text);
        EXPECT_EQ(dev.state().currentColour, c.colour);
    }
}

// An index colour takes its low byte: 300 is entry 44, and a negative value
// (which "mod 256" would turn into a negative index) its low byte too.
TEST(Dispatch, IndexColourOnTrueColourDeviceUsesTableEntryOfLowByte) {
    struct Case {
        plotlib::ColourValue colour;
        int entry;
    } cases[] = {{44, 44}, {300, 44}, {-1, 255}, {-256, 0}, {0x02000007, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        PlotDevice dev(701, 1.0, 2969, 2099, 24);
        // Entry i holds red i, green 255 - i and blue 7, so the printed triple shows which entry
        // was used.
        for (int i = 0; i < 256; ++i) dev.state().colourTable[i] = (i << 16) | ((255 - i) << 8) | 7;
        plotlib::qqsetclr(dev.state(), c.colour);
        EXPECT_EQ(dev.written(), "  g.setColor (new Color (" + std::to_string(c.entry) + "," +
                                     std::to_string(255 - c.entry) + ",7));\n");
    }
}

TEST(Dispatch, HpglPenItemIsTheIndexAndExplicitColoursTheNearestEntry) {
    struct Case {
        plotlib::ColourValue colour;
        const char* item;
    } cases[] = {{0, "SP0;"}, {3, "SP3;"}, {259, "SP3;"}, {0x01000000 | (200 << 0) | (10 << 8) | (10 << 16), "SP2;"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        PlotDevice dev(401, 4.0, 2969, 2099, 8);
        dev.state().colourTableKind = 0;  // nine entries searched
        // Filling the table with white keeps every other entry far from the requested red.
        for (int i = 0; i < 256; ++i) dev.state().colourTable[i] = 0x00FFFFFF;
        dev.state().colourTable[1] = 0x000000FF;
        dev.state().colourTable[2] = 0x00FF0000;  // red
        dev.state().colourTable[20] = 0x00C80A0A;  // exact, but beyond the nine searched
        plotlib::qqsetclr(dev.state(), c.colour);
        EXPECT_EQ(dev.waiting(), c.item);
    }
}

TEST(Dispatch, CgmColourIsALineColourElementInTheByteBuffer) {
    PlotDevice dev(211, 2.0, 2969, 2099, 24);
    dev.state().colourTable[5] = 0x00A0B0C0;
    plotlib::qqsetclr(dev.state(), 5);
    EXPECT_EQ(dev.waiting(), std::string("\x50\x83\xA0\xB0\xC0\x00", 6));
    plotlib::qqsetclr(dev.state(), 0x01030201);
    // The second element follows the six bytes of the first, so the buffer keeps both in order.
    EXPECT_EQ(dev.waiting().substr(6), std::string("\x50\x83\x01\x02\x03\x00", 6));
}

TEST(Dispatch, GrametDefaultPageCornersAreFractionsOfTheLongSide) {
    PlotDevice dev(201, 1.0 / 2969, 2969, 2099, 8);
    plotlib::qqdrwlin(dev.state(), 0, 0, 3);
    plotlib::qqdrwlin(dev.state(), 2969, 2099, 2);
    // With scale 1/2969 and y measured down from the top, (0, 0) gives (0, 2099/2969 = 0.7069720)
    // and (2969, 2099) gives (1, 0); each point is followed by its op.
    EXPECT_EQ(dev.waiting(), " 0.0000000 0.7069720 3.0000000 1.0000000 0.0000000 2.0000000");
}

TEST(Dispatch, SendbfBeforeGrviniDoesNothingAndWarnsNot) {
    int count = 0;
    plotlib::qqstslot(1, count);
    testing::internal::CaptureStdout();
    plotlib::sendbf();
    plotlib::winupd();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Nothing was counted: the calls neither warned nor wrote anything.
    EXPECT_EQ(plotlib::qqlevel(0, 0, "test")->warningCount, 0);
    plotlib::qqstslot(1, count);
}

// Every device row: the point each writer receives for a page point.
TEST(Dispatch, EachDeviceGetsThePointInItsOwnUnits) {
    struct Case {
        int code;
        double s;
        int w, h;
        double x, y;
        double ex, ey;
    } cases[] = {
        {72, 0.5, 2969, 2099, 101.0, 33.0, 51, 17},            // screen: rnd(s x), rnd(s y)
        {80, 0.3, 2969, 2099, 10.0, 10.0, 3, 3},               // 3.0 + 0.5 cut
        {81, 0.5, 2969, 2099, 101.0, 33.0, 50.5, 16.5},        // GL keeps doubles
        {211, 2.0, 2969, 2099, 100.0, 99.0, 200.0, 4000.0},    // CGM: s x, s (H - y)
        {221, 5.669291338582677, 2969, 2099, 10.0, 20.0, 57, 113},
        {231, 0.25, 2969, 2099, 10.0, 21.0, 3, 5},
        {401, 4.0, 2969, 2099, 100.0, 99.0, 400, 8000},        // rnd(s x), rnd(s (H - y))
        {405, 2.0, 2969, 2099, 100.0, 99.0, 200, 4000},        // landscape: as 401
        {402, 2.0, 2099, 2969, 100.0, 99.0, 5740, 3998},       // portrait turned: s (H - y), s (W - x)
        {501, 1.0, 2099, 2969, 100.0, 99.0, 100.0, 2870.0},    // portrait: s x, s (H - y)
        {504, 1.0, 2969, 2099, 100.0, 99.0, 99.0, 100.0},      // landscape: s y, s x
        {511, 0.5, 2969, 2099, 100.0, 99.0, 49.5, 50.0},
        {701, 0.25, 2969, 2099, 9.0, 11.0, 2, 3},              // rnd: 2.25 -> 2, 2.75 -> 3
        {801, 0.5, 2969, 2099, 9.0, 11.0, 4.5, 5.5},
        {802, 0.5, 2969, 2099, 9.0, 11.0, 4.5, 1044.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PlotDevice dev(c.code, c.s, c.w, c.h, 24);
        Recorder rec;
        plotlib::qqdrwlin(dev.state(), c.x, c.y, 3);
        ASSERT_EQ(rec.records.size(), 1u);
        // A plain line draw carries no colour flag.
        EXPECT_FALSE(rec.records[0].colour);
        EXPECT_EQ(rec.records[0].deviceCode, c.code);
        EXPECT_DOUBLE_EQ(rec.records[0].x, c.ex);
        EXPECT_DOUBLE_EQ(rec.records[0].y, c.ey);
        EXPECT_EQ(rec.records[0].op, 3);
    }
}

TEST(Dispatch, OriginShiftMovesGrametAndCgmOnly) {
    for (int code : {201, 211, 701}) {
        SCOPED_TRACE(code);
        PlotDevice dev(code, 1.0, 2969, 2099, 24);
        dev.state().originShift = 10.0;
        Recorder rec;
        plotlib::qqdrwlin(dev.state(), 5.0, 0.0, 3);
        ASSERT_EQ(rec.records.size(), 1u);
        // The shift is added to x before scaling, so 5 + 10 = 15 for 201 and 211, while 701 keeps
        // 5.
        EXPECT_DOUBLE_EQ(rec.records[0].x, code == 701 ? 5.0 : 15.0);
    }
}

TEST(Dispatch, DrawsAreCountedAndGlRemembersItsLastPoint) {
    PlotDevice dev(81, 2.0, 2969, 2099, 24);
    plotlib::qqdrwlin(dev.state(), 1.0, 2.0, 3);
    plotlib::qqdrwlin(dev.state(), 3.0, 4.0, 2);
    plotlib::qqdrwlin(dev.state(), 5.0, 6.0, 2);
    // Only the two op-2 draws are counted, not the op-3 move.
    EXPECT_EQ(dev.state().vectorCount, 2);
    // The last point is kept in device units: 5 x 2 = 10 and 6 x 2 = 12.
    EXPECT_DOUBLE_EQ(dev.state().glLastX, 10.0);
    EXPECT_DOUBLE_EQ(dev.state().glLastY, 12.0);
}

// Coordinates that are not numbers or lie far outside the page still give a
// defined device integer.
TEST(Dispatch, DeviceIntegersOfHugeAndNanCoordinatesAreClamped) {
    struct Case {
        double v;
        int expected;
    } cases[] = {
        {2.4, 2}, {2.5, 3}, {-2.7, -2}, {-0.6, 0}, {std::nan(""), 0},
        {1e300, INT_MAX}, {-1e300, INT_MIN}, {INFINITY, INT_MAX}, {-INFINITY, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(plotlib::qqrndint(c.v), c.expected);
    }
    PlotDevice dev(401, 4.0, 2969, 2099, 8);
    // The NaN x becomes 0; y gives 4 x (2099 - 1e300), far below the int range, so it becomes
    // INT_MIN.
    plotlib::qqdrwlin(dev.state(), std::nan(""), 1e300, 2);
    EXPECT_EQ(dev.waiting(), "PD0,-2147483648;");
}

TEST(Dispatch, ColourTableSplitsRedGreenBlue) {
    int r = -1, g = -1, b = -1;
    plotlib::qqclrbyt(0x00A1B2C3, r, g, b);
    EXPECT_EQ(r, 0xA1);
    EXPECT_EQ(g, 0xB2);
    EXPECT_EQ(b, 0xC3);
    // The top byte is ignored, so 0xFF010203 still splits into 1, 2, 3.
    plotlib::qqclrbyt(static_cast<int32_t>(0xFF010203u), r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
}

TEST(Dispatch, ExplicitColourOnIndexedDeviceIsRecordedWithItsNearestIndex) {
    PlotDevice dev(201, 1.0 / 2969, 2969, 2099, 8);
    dev.state().colourTableKind = 7;
    for (int i = 0; i < 256; ++i) dev.state().colourTable[i] = 0;
    dev.state().colourTable[15] = 0x00FFFFFF;
    dev.state().colourTable[100] = 0x00F0F0F0;  // beyond the sixteen searched
    Recorder rec;
    plotlib::qqsetclr(dev.state(), 0x01F0F0F0);
    ASSERT_EQ(rec.records.size(), 1u);
    EXPECT_TRUE(rec.records[0].colour);
    EXPECT_EQ(rec.records[0].index, 15);
    // The record carries the requested colour's own red byte along with the index found.
    EXPECT_EQ(rec.records[0].red, 0xF0);
    EXPECT_EQ(dev.waiting(), "24.0000000");  // 15 -> 9 + 15
}

// The raster page receives integer pixels and the colour unchanged.
TEST(Dispatch, RasterPageGetsPixelPointsAndColour) {
    PlotDevice dev(603, 0.5, 2969, 2099, 8);
    int w = 853, h = 603, status = -1;
    // status 0 means the raster page was opened at 853 by 603 pixels.
    plotlib::qqvopen(dev.state(), 2969, 2099, w, h, 0, 0, 0, status);
    ASSERT_EQ(status, 0);
    plotlib::DriverState& ds = *plotlib::driverStateOf(dev.state());
    plotlib::qqsetclr(dev.state(), 261);  // low byte 5
    EXPECT_EQ(ds.pageIndex, 5);
    // 19.2 x 0.5 + 0.5 = 10.1, cut to 10; 20 x 0.5 + 0.5 = 10.5, cut to 10.
    plotlib::qqdrwlin(dev.state(), 19.2, 20.0, 3);  // (10, 10)
    plotlib::qqdrwlin(dev.state(), 40.9, 20.0, 2);  // (20, 10): 20.45 + 0.5 cut
    // The line is drawn into the page only after the flush, so rows are read after it.
    plotlib::qqvflush(ds);
    const uint8_t* row = plotlib::pageRow(ds, 10);
    EXPECT_EQ(row[9], 0);
    // Both end pixels are set, and the neighbours 9 and 21 stay 0.
    for (int x = 10; x <= 20; ++x) EXPECT_EQ(row[x], 5) << x;
    EXPECT_EQ(row[21], 0);
    plotlib::qqvfree(dev.state());
}

TEST(Dispatch, ColourTableGoesToTheRasterDriverOnlyForItsDevices) {
    struct Case {
        int code;
        bool loaded;
    } cases[] = {{603, true}, {511, true}, {501, true}, {201, false}, {701, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PlotDevice dev(c.code, 1.0, 2969, 2099, 8);
        plotlib::DriverState& ds = plotlib::ensureDriverState(dev.state());
        // Clearing entry 3 first lets a zero afterwards show that nothing was loaded.
        ds.red[3] = ds.green[3] = ds.blue[3] = 0;
        dev.state().colourTableKind = 1;
        dev.state().colourTable[3] = 0x00AABBCC;
        plotlib::qqdevvlt(dev.state());
        EXPECT_EQ(ds.red[3], c.loaded ? 0xAA : 0);
        EXPECT_EQ(ds.blue[3], c.loaded ? 0xCC : 0);
    }
}

TEST(Dispatch, MetafilePolygonIsBegunFilledWithDevicePointsAndClosed) {
    PlotDevice dev(221, 2.0, 2969, 2099, 24);
    dev.state().originX = 10;
    dev.state().originY = -5;
    const double xs[] = {0.0, 100.2, 50.0};
    const double ys[] = {5.0, 5.0, 80.4};
    Recorder rec;
    plotlib::qqwmfply(dev.state(), xs, ys, 3);
    struct Expected {
        int x, y, op;
    } expected[] = {{3, 0, 1}, {20, 0, 2}, {220, 0, 2}, {120, 151, 2}, {0, 0, 9}};
    ASSERT_EQ(rec.records.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.records[i].x, expected[i].x);
        EXPECT_EQ(rec.records[i].y, expected[i].y);
        EXPECT_EQ(rec.records[i].op, expected[i].op);
    }
}

TEST(Dispatch, DriverOptionKeepsOnlyCodesZeroAndOne) {
    PlotDevice dev(72, 1.0, 2969, 2099, 8);
    struct Case {
        int code;
        int kept;
    } cases[] = {{1, 1}, {26, 1}, {0, 0}, {99, 0}};
    // All cases run on one device without a reset, so a 0 in a case means this call cleared
    // driverOption, and a 1 means it was set or kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // value is always 1 here, so driverOption shows only whether this code kept the value.
        int code = c.code, value = 1;
        plotlib::qqdevopt(dev.state(), code, value);
        EXPECT_EQ(dev.state().driverOption, c.kept);
    }
}

}  // namespace

}  // namespace dispatch_test
