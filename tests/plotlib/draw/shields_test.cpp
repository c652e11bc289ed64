// Shielded regions: the store, the public routines and the automatic
// shielding of texts and symbols.
#include "plotlib/draw/shields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plotlib/draw/region_clipping.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/gravex.h"
#include "plotlib/life/defaults.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/draw/shield_fixture.h"

namespace shields_test {

namespace {

using coretest::StdoutCapture;
using drawtest::near;
using plotlib::kPathDrawTo;
using plotlib::kPathMoveTo;
using shieldtest::Region;
using shieldtest::ShieldTest;

// Width and height count both borders: a 1 x 1 rectangle is one pixel.
TEST_F(ShieldTest, RectangleStoresItsCornersWithTheOrigin) {
    plotlib::shlrec(100, 100, 1, 1);
    st().originX = 10;
    st().originY = 20;
    plotlib::shlrec(100, 100, 30, 40);
    const std::vector<Region> r = regions();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, 1);
    EXPECT_EQ(r[0].object, 0);
    EXPECT_EQ(r[0].digit, 0);
    EXPECT_EQ(r[0].number, 1);
    EXPECT_EQ(r[0].values, (std::vector<int>{100, 100, 100, 100}));
    EXPECT_EQ(r[1].number, 2);
    EXPECT_EQ(r[1].values, (std::vector<int>{110, 120, 139, 159}));
    EXPECT_EQ(st().shields.shieldValueCount, 12);
    EXPECT_EQ(st().shields.shieldUserCount, 2);
}

TEST_F(ShieldTest, TurnedRectangleAngleCodes) {
    st().yFlipOn = 1;  // so that the flip of ny shows
    const int flipped = st().pageHeightDev - 300;
    struct Case {
        double angle;
        int kind;
        int y1;
        int code;  // -1: no code (a plain rectangle)
    } cases[] = {
        {0.0009, 1, 300, -1}, {-0.0009, 1, 300, -1}, {0.001, 2, flipped, 0},
        {45, 2, flipped, 785}, {720, 2, flipped, 6283}, {-360, 2, flipped, 0},
        {-90, 2, flipped, 4712}, {360, 2, flipped, 6283},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        plotlib::shield("MESS", "RESE");
        plotlib::shlres(100);
        plotlib::shlrct(200, 300, 50, 20, c.angle);
        const std::vector<Region> r = regions();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].kind, c.kind);
        EXPECT_EQ(r[0].values[0], 200);
        EXPECT_EQ(r[0].values[1], c.y1);
        EXPECT_EQ(r[0].values[2], 249);
        EXPECT_EQ(r[0].values[3], c.y1 + 19);
        if (c.code >= 0) {
            EXPECT_EQ(r[0].values[4], c.code);
        } else {
            EXPECT_EQ(r[0].values.size(), 4u);
        }
    }
}

TEST_F(ShieldTest, AngleHelpers) {
    EXPECT_DOUBLE_EQ(plotlib::qqdegrad(180.0), 3.1415927);
    EXPECT_NEAR(plotlib::qqangnrm(-0.000005), -0.000005, 1e-15);  // inside the tolerance
    EXPECT_NEAR(plotlib::qqangnrm(-1.0), 2 * 3.1415927 - 1.0, 1e-12);
    EXPECT_NEAR(plotlib::qqangnrm(2 * 3.1415927 + 0.000005), 2 * 3.1415927 + 0.000005, 1e-12);
    EXPECT_NEAR(plotlib::qqangnrm(7.0), 7.0 - 2 * 3.1415927, 1e-12);
    // Far-off and infinite angles come back (and land in 0..2pi).
    const double far = plotlib::qqangnrm(1e300);
    EXPECT_GE(far, 0.0);
    EXPECT_LE(far, 2 * 3.1415927 + 0.00001);
    EXPECT_TRUE(std::isnan(plotlib::qqangnrm(INFINITY)));
    plotlib::shlrct(10, 10, 5, 5, INFINITY);
    ASSERT_EQ(regions().size(), 1u);
    EXPECT_EQ(regions()[0].values[4], 0);
}

TEST_F(ShieldTest, BadSizesAndLevels) {
    struct Case {
        int nw, nh;
        double angle;
        const char* warning;
    } cases[] = {
        {0, 5, 0.0, "(0)"},   {5, -3, 0.0, "(-3)"},  {-7, -2, 30.0, "(-7)"},
        {4, 0, 30.0, "(0)"},
    };
    for (const Case& c : cases) {
        StdoutCapture out;
        if (c.angle == 0.0) plotlib::shlrec(10, 10, c.nw, c.nh);
        else plotlib::shlrct(10, 10, c.nw, c.nh, c.angle);
        const std::string text = out.text();
        EXPECT_NE(text.find("Warning 2: Incorrect parameter"), std::string::npos) << text;
        EXPECT_NE(text.find(c.warning), std::string::npos) << text;
    }
    {
        StdoutCapture out;
        plotlib::shlres(0);
        plotlib::shlres(-4);
        const std::string text = out.text();
        EXPECT_NE(text.find("in shlres!   (0)"), std::string::npos) << text;
        EXPECT_NE(text.find("(-4)"), std::string::npos) << text;
    }
    EXPECT_TRUE(regions().empty());
    EXPECT_TRUE(take_points().empty());  // no frame either
    st().level = 0;
    {
        StdoutCapture out;
        plotlib::shlrec(10, 10, 5, 5);
        plotlib::shield("MESS", "ON");
        EXPECT_NE(out.text().find("Warning 3"), std::string::npos);
    }
    st().level = 1;
    EXPECT_TRUE(regions().empty());
    EXPECT_EQ(st().shields.autoShield[0], 0);
}

// Coordinates far off the page are held at the 16-bit limits instead of
// wrapping round onto the page.
TEST_F(ShieldTest, FarRegionsStayFar) {
    st().frameThickness = 0;
    plotlib::shlrec(40000, -50000, 100000, 10);
    const std::vector<Region> r = regions();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].values, (std::vector<int>{32767, -32768, 32767, -32768}));
    page_line(0, 0, 2000, 0);  // lies nowhere near the region
    const std::vector<drawtest::PathPoint> p = take_points();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(near(p[1], kPathDrawTo, 2000, 0));
}

TEST_F(ShieldTest, FullStoreGivesWarning47) {
    st().frameThickness = 0;
    for (int i = 0; i < 166; ++i) plotlib::shlrec(10 * i, 10, 5, 5);
    EXPECT_EQ(st().shields.shieldValueCount, 996);
    EXPECT_EQ(st().shields.shieldRegionCount, 166);
    StdoutCapture out;
    plotlib::shlrec(5, 500, 5, 5);
    EXPECT_NE(out.text().find("Warning 47: Blanking buffer overflow in shlrec"),
              std::string::npos)
        << out.text();
    EXPECT_EQ(st().shields.shieldValueCount, 996);
    EXPECT_EQ(st().shields.shieldRegionCount, 166);
    // A polygon too large for any store is refused the same way.
    std::vector<double> xs(600, 1.0), ys(600, 2.0);
    plotlib::shlres(166);
    plotlib::qqshdreg(st(), plotlib::kRegionPolygon, xs.data(), ys.data(), 600);
    EXPECT_NE(out.text().find("Warning 47"), out.text().rfind("Warning 47"));
    EXPECT_EQ(st().shields.shieldRegionCount, 0);
}

// A region that fills the store to its last value still fits.
TEST_F(ShieldTest, RegionThatFillsTheStoreExactlyIsKept) {
    std::vector<double> xs(495, 1.0), ys(495, 2.0);
    StdoutCapture out;
    plotlib::qqshdreg(st(), 2, xs.data(), ys.data(), 5);  // 7 values
    plotlib::qqshdreg(st(), plotlib::kRegionPolygon, xs.data(), ys.data(), 495);  // 993 values
    EXPECT_EQ(st().shields.shieldValueCount, plotlib::kShieldCapacity);
    EXPECT_EQ(st().shields.shieldRegionCount, 2);
    EXPECT_EQ(out.text(), "");
}

// The frame of a user region is drawn before the region exists, so it is
// not cut by it; the same frame drawn again lies inside the first region.
TEST_F(ShieldTest, UserRegionsAreFramed) {
    plotlib::shlrec(100, 200, 50, 30);
    std::vector<drawtest::PathPoint> p = take_points();
    const std::vector<drawtest::PathPoint> frame = {
        {kPathMoveTo, 100, 200}, {kPathDrawTo, 149, 200}, {kPathDrawTo, 149, 229},
        {kPathDrawTo, 100, 229}, {kPathDrawTo, 100, 200}};
    ASSERT_EQ(p.size(), frame.size());
    for (size_t i = 0; i < p.size(); ++i)
        EXPECT_TRUE(near(p[i], frame[i].op, frame[i].x, frame[i].y)) << i;
    plotlib::shlrec(100, 200, 50, 30);
    p = take_points();
    EXPECT_EQ(drawn_length(p), 0.0);
    EXPECT_FALSE(p.empty());
    // Thickness 0: no frame.
    st().frameThickness = 0;
    plotlib::shlrec(500, 500, 50, 30);
    EXPECT_TRUE(take_points().empty());
    // A turned region gets a turned frame: four sides of the given lengths.
    st().frameThickness = 1;
    plotlib::shlrct(1000, 1000, 101, 51, 90);
    p = take_points();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_TRUE(near(p[1], kPathDrawTo, 1000, 900, 1e-3));  // the top edge runs up
    EXPECT_TRUE(near(p[3], kPathDrawTo, 1050, 1000, 1e-3));
    // While an axis plane of a 3-D axis system is active the frame still
    // lies on the page, and the plane stays active for what follows.
    st().axis.d3.planeActive = 1;
    plotlib::shlrec(300, 300, 50, 30);
    p = take_points();
    ASSERT_EQ(p.size(), 5u);
    EXPECT_TRUE(near(p[2], kPathDrawTo, 349, 329));
    EXPECT_EQ(st().axis.d3.planeActive, 1);
}

TEST_F(ShieldTest, ShlresDropsTheLatestUserRegions) {
    struct Case {
        int n;
        std::vector<int> numbersLeft;
        int usersLeft;
    } cases[] = {{1, {1, 2, 3, 4}, 2}, {2, {1, 2, 4}, 1}, {3, {2, 4}, 0}, {5, {2, 4}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        plotlib::shield("MESS", "RESE");
        plotlib::shlres(100);
        // Storage order: user, text, user, text, user.
        plotlib::shlrec(10, 10, 5, 5);
        plotlib::shield("MESS", "ON");
        plotlib::messag("A", 100, 100);
        plotlib::shield("MESS", "OFF");
        plotlib::shlrec(20, 10, 5, 5);
        plotlib::shield("MESS", "ON");
        plotlib::messag("B", 300, 100);
        plotlib::shield("MESS", "OFF");
        plotlib::shlrec(30, 10, 5, 5);
        ASSERT_EQ(regions().size(), 5u);
        plotlib::shlres(c.n);
        std::vector<int> numbers;
        for (const Region& r : regions()) numbers.push_back(r.number);
        EXPECT_EQ(numbers, c.numbersLeft);
        EXPECT_EQ(st().shields.shieldUserCount, c.usersLeft);
        EXPECT_EQ(st().shields.shieldRegionCount, static_cast<int>(c.numbersLeft.size()));
    }
}

// Numbers restart at 1 when a region goes into an empty store.
TEST_F(ShieldTest, NumbersRestartInAnEmptyStore) {
    st().frameThickness = 0;
    plotlib::shlrec(10, 10, 5, 5);
    plotlib::shlrec(20, 10, 5, 5);
    plotlib::shlres(2);
    plotlib::shlrec(30, 10, 5, 5);
    ASSERT_EQ(regions().size(), 1u);
    EXPECT_EQ(regions()[0].number, 1);
    EXPECT_EQ(regions()[0].values[0], 30);
}

TEST_F(ShieldTest, TextRegionsVisibleAndInvisible) {
    plotlib::shlrec(1000, 900, 20, 20);  // a user region, which the actions leave alone
    plotlib::shield("MESS", "ON");
    plotlib::messag("HELLO", 100, 100);
    ASSERT_EQ(regions().size(), 2u);
    take_points();
    const auto through_text = [&] {
        page_line(50, 110, 400, 110);
        return drawn_length(take_points());
    };
    const double blocked = through_text();
    EXPECT_LT(blocked, 340.0);
    struct Step {
        const char* action;
        int regions;
        int textDigit;  // -1: no text region left
        bool blocks;
        int autoSwitch;
    } steps[] = {
        {"NOVI", 2, 1, false, 1}, {"VIS", 2, 0, true, 1},  {"OFF", 2, 0, true, 0},
        {"ON", 2, 0, true, 1},    {"DELE", 1, -1, false, 1}, {"RESE", 1, -1, false, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        plotlib::shield("MESS", s.action);
        const std::vector<Region> r = regions();
        ASSERT_EQ(r.size(), static_cast<size_t>(s.regions));
        EXPECT_EQ(r[0].object, 0);
        EXPECT_EQ(r[0].digit, 0);
        if (s.textDigit >= 0) {
            EXPECT_EQ(r[1].digit, s.textDigit);
        }
        EXPECT_EQ(st().shields.autoShield[0], s.autoSwitch);
        if (s.blocks) {
            EXPECT_DOUBLE_EQ(through_text(), blocked);
        } else {
            EXPECT_DOUBLE_EQ(through_text(), 350.0);
        }
    }
    // After RESE new texts add no regions.
    plotlib::messag("AGAIN", 100, 300);
    EXPECT_EQ(regions().size(), 1u);
}

TEST_F(ShieldTest, ShieldKeywordsAreChecked) {
    plotlib::shield("SYMB", "ON");
    plotlib::shield("PIE", "ON");
    EXPECT_EQ(st().shields.autoShield[1], 1);
    EXPECT_EQ(st().shields.autoShield[3], 1);
    StdoutCapture out;
    plotlib::shield("TEXT", "OFF");
    plotlib::shield("SYMB", "OUT");
    const std::string text = out.text();
    EXPECT_NE(text.find("in shield!   (TEXT)"), std::string::npos) << text;
    EXPECT_NE(text.find("in shield!   (OUT)"), std::string::npos) << text;
    EXPECT_EQ(st().shields.autoShield[1], 1);
}

// Automatic text regions: the text's box enlarged by half a height on every
// side, of object kind 1, without a frame; turned texts give turned regions.
TEST_F(ShieldTest, TextBoxBecomesARegion) {
    plotlib::shield("MESS", "ON");
    const int w = plotlib::nlmess("Label");
    const int h = st().charHeight;
    take_points();
    plotlib::messag("Label", 400, 500);
    std::vector<Region> r = regions();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 1);
    EXPECT_EQ(r[0].object, 1);
    EXPECT_EQ(r[0].values, (std::vector<int>{400 - h / 2, 500 - h / 2, 400 - h / 2 + w + h - 1,
                                             500 - h / 2 + 2 * h - 1}));
    EXPECT_EQ(st().shields.shieldUserCount, 0);
    EXPECT_EQ(st().shields.shieldAutoKind, 0);
    plotlib::angle(30);
    plotlib::messag("Label", 400, 900);
    r = regions();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].kind, 2);
    EXPECT_EQ(r[1].object, 1);
    EXPECT_EQ(r[1].values[4], 524);  // 30 degrees
    // The texts' own strokes are never cut by their regions: every stroke
    // point drawn lies in the regions.
    for (const drawtest::PathPoint& p : take_points())
        EXPECT_EQ(plotlib::qqshdin(st(), p.x, p.y), kPathMoveTo) << p.x << " " << p.y;
}

TEST_F(ShieldTest, SymbolSquareBecomesARegion) {
    plotlib::shield("SYMB", "ON");
    st().symbolSize = 36;
    take_points();
    plotlib::qqsymb(st(), 0, 500, 600);
    const std::vector<drawtest::PathPoint> symbol = take_points();
    EXPECT_EQ(symbol.size(), 5u);  // the square itself, no frame
    const std::vector<Region> r = regions();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 1);
    EXPECT_EQ(r[0].object, 2);
    EXPECT_EQ(r[0].values, (std::vector<int>{479, 579, 521, 621}));  // side 43 at -21
    plotlib::qqsymb(st(), -1, 800, 600);  // no symbol, no region
    EXPECT_EQ(regions().size(), 1u);
    // A line through the symbol passes behind it.
    page_line(400, 600, 600, 600);
    const std::vector<drawtest::PathPoint> p = take_points();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_TRUE(near(p[1], kPathDrawTo, 479, 600));
    EXPECT_TRUE(near(p[2], kPathMoveTo, 521, 600));
    EXPECT_TRUE(near(p[3], kPathDrawTo, 600, 600));
}

// Every plot starts without regions and without automatic shielding.
TEST_F(ShieldTest, GrviniEmptiesTheStore) {
    plotlib::shlrec(10, 10, 5, 5);
    plotlib::shield("LEGE", "ON");
    st().frameThickness = 0;
    plotlib::qqdefs(st());
    EXPECT_EQ(st().shields.shieldRegionCount, 0);
    EXPECT_EQ(st().shields.shieldValueCount, 0);
    EXPECT_EQ(st().shields.autoShield[4], 0);
    EXPECT_EQ(st().frameThickness, 1);
}

// The raster page draws frames and symbols itself, unless lines must be cut
// around regions: then they come through the pipeline.
class RasterShieldTest : public coretest::PlotSession {
protected:
    void SetUp() override {
        PlotSession::SetUp();
        plotlib::metafl("VIRT");
        plotlib::grvini();
        ASSERT_EQ(plotlib::qqthrst()->level, 1);
        plotlib::qqdspsnk(&RasterShieldTest::take, this);
    }
    void TearDown() override {
        plotlib::qqdspsnk(nullptr, nullptr);
        PlotSession::TearDown();
    }
    static void take(void* self, const plotlib::DispatchRecord& r) {
        if (!r.colour) ++static_cast<RasterShieldTest*>(self)->pipelinePoints;
    }
    int pipelinePoints = 0;
};

TEST_F(RasterShieldTest, FramesAndSymbolsLeaveTheFastPathWhileRegionsExist) {
    plotlib::LibraryState& s = *plotlib::qqthrst();
    plotlib::qqframe(s, 10, 10, 30, 30, 1, 0.0);
    plotlib::qqsymb(s, 0, 100, 100);
    EXPECT_EQ(pipelinePoints, 0);
    s.shields.shieldAutoKind = 1;  // a region without a frame of its own
    plotlib::shlrec(1000, 1000, 5, 5);
    s.shields.shieldAutoKind = 0;
    plotlib::qqframe(s, 10, 10, 30, 30, 1, 0.0);
    EXPECT_EQ(pipelinePoints, 5);
    plotlib::qqsymb(s, 0, 100, 100);
    EXPECT_EQ(pipelinePoints, 10);
}

TEST_F(ShieldTest, Sortr2) {
    struct Case {
        std::vector<double> x, y;
        const char* order;
        std::vector<double> wantX, wantY;
    } cases[] = {
        {{3, 1, 2}, {30, 10, 20}, "A", {1, 2, 3}, {10, 20, 30}},
        {{3, 1, 2}, {30, 10, 20}, "ascending", {1, 2, 3}, {10, 20, 30}},
        {{3, 1, 2, 5, 4}, {30, 10, 20, 50, 40}, "d", {5, 4, 3, 2, 1}, {50, 40, 30, 20, 10}},
        {{7}, {70}, "A", {7}, {70}},
        {{-1.5, 9, 0, -7, 2.5, 2.5, 100}, {1, 2, 3, 4, 5, 6, 7}, "a",
         {-7, -1.5, 0, 2.5, 2.5, 9, 100}, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> x = c.x, y = c.y;
        plotlib::sortr2(x.data(), y.data(), static_cast<int>(x.size()), c.order);
        EXPECT_EQ(x, c.wantX);
        if (!c.wantY.empty()) {
            EXPECT_EQ(y, c.wantY);
        }
    }
    // Equal keys stay equal keys (their y values may trade).
    std::vector<double> x = {4, 4, 4, 4}, y = {1, 2, 3, 4};
    plotlib::sortr2(x.data(), y.data(), 4, "D");
    EXPECT_EQ(x, (std::vector<double>{4, 4, 4, 4}));
    double ysum = 0;
    for (double v : y) ysum += v;
    EXPECT_EQ(ysum, 10);
    // Another order character: warning 2 with the text, nothing sorted; at
    // level 0 the warning goes to standard output.
    x = {2, 1};
    y = {20, 10};
    st().level = 0;
    st().warningUnit = 17;
    StdoutCapture out;
    plotlib::sortr2(x.data(), y.data(), 2, "up");
    EXPECT_NE(out.text().find("Warning 2: Incorrect parameter in sortr2!   (up)"),
              std::string::npos)
        << out.text();
    EXPECT_EQ(st().warningUnit, 6);
    EXPECT_EQ(x, (std::vector<double>{2, 1}));
    st().level = 1;
}

}  // namespace

}  // namespace shields_test
