// Hidden-line horizons.
#include "plotlib/draw/horizons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/shields.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/plotlib/draw/pipe_fixture.h"

namespace horizons_test {

namespace {

using drawtest::near;
using drawtest::PathPoint;
using plotlib::kPathDrawTo;
using plotlib::kPathMoveTo;

class Horizons : public drawtest::PipeTest {
protected:
    Horizons() {
        plotlib::qqhorizn(state(), 0, 0, 0);
        state().horizon.horizonMode = 1;
        state().horizon.horizonSides = 0;
    }
    ~Horizons() override { plotlib::qqhorizn(state(), 0, 0, 999); }

    std::vector<PathPoint> line(double x1, double y1, double x2, double y2) {
        points.clear();
        plotlib::qqhorizn(state(), x1, y1, kPathMoveTo);
        plotlib::qqhorizn(state(), x2, y2, kPathDrawTo);
        std::vector<PathPoint> out;
        out.swap(points);
        return out;
    }
    static double drawn(const std::vector<PathPoint>& p, double x0, double y0) {
        double sum = 0.0, px = x0, py = y0;
        for (const PathPoint& q : p) {
            if (q.op == kPathDrawTo) sum += std::hypot(q.x - px, q.y - py);
            px = q.x;
            py = q.y;
        }
        return sum;
    }
    int16_t max_at(int col) { return state().horizon.horizonMax[col]; }
    int16_t min_at(int col) { return state().horizon.horizonMin[col]; }
};

TEST_F(Horizons, FirstLineWholeIdenticalHiddenLowerVisible) {
    std::vector<PathPoint> p = line(100, 500, 200, 500);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(near(p[0], kPathDrawTo, 200, 500));
    // The same again: nothing of it shows (its end column, which belongs to
    // the next segment, is only moved to).
    p = line(100, 500, 200, 500);
    EXPECT_EQ(drawn(p, 100, 500), 0.0);
    EXPECT_TRUE(near(p.back(), kPathDrawTo, 200, 500) || near(p.back(), kPathMoveTo, 200, 500));
    // One row lower lies below everything drawn: whole.
    p = line(100, 501, 200, 501);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(near(p[0], kPathDrawTo, 200, 501));
    // One row higher lies above everything: whole too.
    EXPECT_DOUBLE_EQ(drawn(line(100, 499, 200, 499), 100, 499), 100.0);
    // Rounding: x + 0.5 and y + 0.5 cut toward zero.
    EXPECT_EQ(drawn(line(100.4, 500.4, 199.6, 499.6), 100, 500), 0.0);
}

TEST_F(Horizons, PartlyHiddenLine) {
    line(150, 500, 200, 500);
    // Above it the line is whole; between the two lines it shows only beside
    // the first (whose end column 200 was never recorded).
    std::vector<PathPoint> p = line(100, 400, 250, 400);
    EXPECT_DOUBLE_EQ(drawn(p, 100, 400), 150.0);  // above everything: whole
    p = line(100, 450, 250, 450);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(near(p[0], kPathDrawTo, 149, 450));
    EXPECT_TRUE(near(p[1], kPathMoveTo, 200, 450));
    EXPECT_TRUE(near(p[2], kPathDrawTo, 250, 450));
}

TEST_F(Horizons, Modes) {
    state().horizon.horizonMode = 2;  // update only
    EXPECT_TRUE(line(100, 500, 200, 500).empty());
    state().horizon.horizonMode = 1;
    EXPECT_EQ(drawn(line(100, 500, 200, 500), 100, 500), 0.0);
    state().horizon.horizonMode = 0;  // draw, never update
    EXPECT_DOUBLE_EQ(drawn(line(100, 600, 200, 600), 100, 600), 100.0);
    EXPECT_DOUBLE_EQ(drawn(line(100, 600, 200, 600), 100, 600), 100.0);
    EXPECT_EQ(max_at(150), 500);
}

// A steep line records each column once, at the pixel where it leaves it.
TEST_F(Horizons, SteepLineRecordsEachColumnOnce) {
    line(100, 100, 102, 110);
    EXPECT_EQ(max_at(100), 102);
    EXPECT_EQ(min_at(100), 102);
    EXPECT_EQ(max_at(101), 107);
    EXPECT_EQ(min_at(101), 107);
    EXPECT_EQ(max_at(102), -1);
    EXPECT_EQ(min_at(102), 10000);
    // A flat line records every column but its end.
    line(300, 100, 310, 104);
    for (int col = 300; col < 310; ++col) EXPECT_GE(max_at(col), 100) << col;
    EXPECT_EQ(max_at(310), -1);
}

TEST_F(Horizons, Sides) {
    line(100, 500, 200, 500);
    struct Case {
        int sides;
        double row;
        double length;
    } cases[] = {{1, 499, 100}, {1, 501, 0}, {2, 499, 0}, {2, 501, 100}, {0, 498, 100}};
    for (const Case& c : cases) {
        state().horizon.horizonMode = 0;
        state().horizon.horizonSides = c.sides;
        EXPECT_DOUBLE_EQ(drawn(line(100, c.row, 200, c.row), 100, c.row), c.length)
            << c.sides << " " << c.row;
    }
}

// Columns outside 0..pageWidthDev are neither drawn nor recorded; rows are
// held to 16 bits; a segment of any length ends at once.
TEST_F(Horizons, OutsideThePage) {
    std::vector<PathPoint> p = line(-50, 300, 50, 300);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(near(p[0], kPathMoveTo, 0, 300));
    EXPECT_TRUE(near(p[1], kPathDrawTo, 50, 300));
    p = line(2950, 300, 3050, 300);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(near(p[0], kPathDrawTo, 2969, 300));
    EXPECT_TRUE(near(p[1], kPathMoveTo, 3050, 300));
    EXPECT_EQ(max_at(2969), 300);

    EXPECT_DOUBLE_EQ(drawn(line(500, 40000, 600, 40000), 500, 40000), 100.0);
    EXPECT_EQ(max_at(550), 32767);
    EXPECT_EQ(drawn(line(500, 50000, 600, 50000), 500, 50000), 0.0);  // the same 16-bit row

    p = line(-1e9, 1000, 1e9, 1000);
    EXPECT_DOUBLE_EQ(drawn(p, -1e9, 1000), 2969.0);
    ASSERT_FALSE(p.empty());
    EXPECT_TRUE(near(p.front(), kPathMoveTo, 0, 1000));
    EXPECT_TRUE(near(p.back(), kPathMoveTo, 1e9, 1000));
    p = line(700, -1e9, 701, 1e9);
    EXPECT_TRUE(near(p.back(), kPathDrawTo, 701, 1e9) || near(p.back(), kPathMoveTo, 701, 1e9));
}

TEST_F(Horizons, NothingWithoutTheArrays) {
    plotlib::qqhorizn(state(), 0, 0, 999);
    EXPECT_EQ(state().horizon.horizonAllocated, 0);
    EXPECT_TRUE(line(100, 500, 200, 500).empty());
    // Made again for a page of another width, every column empty.
    state().pageWidthDev = 4000;
    plotlib::qqhorizn(state(), 0, 0, 0);
    EXPECT_EQ(state().horizon.horizonColumns, 4001);
    EXPECT_DOUBLE_EQ(drawn(line(3900, 500, 4000, 500), 3900, 500), 100.0);
    state().pageWidthDev = 2969;
    plotlib::qqhorizn(state(), 0, 0, 0);
    EXPECT_EQ(state().horizon.horizonColumns, 2970);
    EXPECT_EQ(max_at(2969), -1);
    // No memory for the horizons: warning 53, and draws are ignored.
    state().pageWidthDev = 2147483647;
    {
        coretest::StdoutCapture out;
        plotlib::qqhorizn(state(), 0, 0, 0);
        EXPECT_NE(out.text().find("Warning 53: Not enough memory"), std::string::npos)
            << out.text();
    }
    state().pageWidthDev = 2969;
    EXPECT_EQ(state().horizon.horizonAllocated, 0);
    EXPECT_TRUE(line(100, 500, 200, 500).empty());
}

// The two sides in their own colours; a visible run that changes side is
// drawn up to there in the colour of the side it leaves.
TEST_F(Horizons, TwoSidedColours) {
    struct Event {
        bool colour;
        int op;
        double x, y;
        int red, blue;
    };
    std::vector<Event> events;
    plotlib::qqdspsnk(
        [](void* ctx, const plotlib::DispatchRecord& r) {
            auto* ev = static_cast<std::vector<Event>*>(ctx);
            if (r.colour) ev->push_back({true, 0, 0, 0, r.red, r.blue});
            else ev->push_back({false, r.op, r.x, kPageHeight - r.y, 0, 0});
        },
        &events);
    auto& h = state().horizon;
    h.horizonColouring = 1;
    h.horizonColourBelow = 0x010000FF;  // red
    h.horizonColourAbove = 0x01FF0000;  // blue
    h.horizonColourDefault = 0x0100FF00;
    line(150, 500, 200, 500);
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.front().colour);
    EXPECT_EQ(events.front().red, 255);  // empty columns: below everything
    events.clear();
    plotlib::qqhorizn(state(), 100, 495, kPathMoveTo);
    plotlib::qqhorizn(state(), 199, 495, kPathDrawTo);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_FALSE(events[0].colour);
    EXPECT_EQ(events[0].op, kPathDrawTo);
    EXPECT_DOUBLE_EQ(events[0].x, 149);
    EXPECT_TRUE(events[1].colour);
    EXPECT_EQ(events[1].blue, 255);
    EXPECT_FALSE(events[2].colour);
    EXPECT_DOUBLE_EQ(events[2].x, 199);
    // -1 takes the default colour.
    events.clear();
    h.horizonColourBelow = -1;
    plotlib::qqhorizn(state(), 100, 600, kPathMoveTo);
    plotlib::qqhorizn(state(), 199, 600, kPathDrawTo);
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.front().colour);
    EXPECT_EQ(events.front().red, 0);
    EXPECT_EQ(events.front().blue, 0);
    plotlib::qqdspsnk(nullptr, nullptr);
}

// Through the pipeline: every segment after clipping goes to the horizons,
// and the visible pieces around the shielded regions.
TEST_F(Horizons, PipelineWithRegions) {
    auto& s = state();
    s.hiddenLineMode = 1;
    s.clipXMin = 0;
    s.clipYMin = 0;
    s.clipXMax = 2969;
    s.clipYMax = 2099;
    const double r[4] = {100, 100, 200, 200};
    plotlib::qqshdreg(s, plotlib::kRegionRectangle, r, r, 4);
    plotlib::qqmove(s, 0, 800);
    plotlib::qqdraw(s, 50, 800);
    plotlib::qqflush(s);
    points.clear();
    // A new polyline elsewhere: its first segment is cut around the region
    // from its own start.
    plotlib::qqmove(s, 0, 150);
    plotlib::qqdraw(s, 300, 150);
    plotlib::qqdraw(s, 300, 150.4);  // rounds to the same pixel: a draw of no length
    plotlib::qqflush(s);
    ASSERT_GE(points.size(), 4u);
    EXPECT_TRUE(near(points[0], kPathMoveTo, 0, 150));
    EXPECT_TRUE(near(points[1], kPathDrawTo, 100, 150));
    EXPECT_TRUE(near(points[2], kPathMoveTo, 200, 150));
    EXPECT_TRUE(near(points[3], kPathDrawTo, 300, 150));
    // The same line again is hidden behind the first.
    points.clear();
    plotlib::qqmove(s, 0, 150);
    plotlib::qqdraw(s, 300, 150);
    plotlib::qqflush(s);
    EXPECT_EQ(drawn(points, 0, 150), 0.0);
    s.hiddenLineMode = 0;
}

}  // namespace

}  // namespace horizons_test
