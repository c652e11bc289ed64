// Drawing of one axis: line, ticks, labels, name; the label selection, tick
// directions, decimals, name height and the exchange of axis settings.
#include "plotlib/axes/axis_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plotlib/axes/axis_labels.h"
#include "plotlib/dispatch/dispatch.h"
#include "plotlib/dispatch/dispatch_seam.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/gravex.h"
#include "plotlib/text/text_core.h"
#include "tests/plotlib/core/plot_session.h"

namespace axis_drawing_test {

namespace {

using plotlib::LibraryState;

struct Seg {
    int x1, y1, x2, y2;
};
struct Label {
    std::string text;
    int x, y, angle, height;
};
// A line or a colour change, in the order they reached the device.
struct Event {
    bool colour;
    int index;
    std::vector<std::pair<double, double>> points;
};

// The corner where the tests start their axes. The expected rows below are offsets from kY0, and
// the expected columns from kX0.
constexpr int kX0 = 494, kY0 = 1799;

// The fixture installs a drawing sink and a text sink. Every line, colour change and label that
// qqaxdraw emits is recorded here, so the expected geometry can be checked without reading a plot
// file.
class AxisDrawTest : public coretest::PlotSession {
protected:
    void SetUp() override {
        PlotSession::SetUp();
        plotlib::metafl("GRMT");
        plotlib::setpag("DA4L");
        plotlib::grvini();
        // The sinks are installed only after grvini, so records from opening the page do not land
        // in events_ or labels.
        plotlib::qqdspsnk(&AxisDrawTest::take, this);
        plotlib::qqaxtsnk(&AxisDrawTest::text, this);
        // qqtline alternates its drawing direction through this global, so each test starts from
        // direction 0 and a first tick is drawn from its first end.
        plotlib::tickLineDirection = 0;
    }
    void TearDown() override {
        // The sinks hold `this`, so they are removed before the session ends; a later flush can
        // then no longer call into a destroyed fixture.
        plotlib::qqaxtsnk(nullptr, nullptr);
        plotlib::qqdspsnk(nullptr, nullptr);
        PlotSession::TearDown();
    }
    LibraryState& st() { return *plotlib::qqthrst(); }
    LibraryState::AxisSystem& ax() { return st().axis; }

    // Two-point lines drawn so far (flushed first), each from its smaller
    // end, so that a tick counts whichever way it was drawn.
    std::vector<Seg> segments() {
        // Points may still wait in the polyline buffer, and flushing sends them to take() before
        // events_ is read.
        plotlib::qqflush(st());
        std::vector<Seg> out;
        for (const Event& e : events_) {
            // Colour events have no points. Polylines of any other length are left out, so the
            // counts below cover only the axis line and the ticks.
            if (e.colour || e.points.size() != 2) continue;
            // take() divides by the device scale, so coordinates come back as doubles. Rounding
            // them makes them match the integer plot positions the tests compute.
            Seg s{static_cast<int>(std::lround(e.points[0].first)), static_cast<int>(std::lround(e.points[0].second)),
                  static_cast<int>(std::lround(e.points[1].first)), static_cast<int>(std::lround(e.points[1].second))};
            // Pairs compare x first, then y. A tick drawn from (692, 1823) to (692, 1799) is
            // therefore stored as (692, 1799) to (692, 1823).
            if (std::make_pair(s.x2, s.y2) < std::make_pair(s.x1, s.y1)) {
                std::swap(s.x1, s.x2);
                std::swap(s.y1, s.y2);
            }
            out.push_back(s);
        }
        return out;
    }
    // The lines lying within rows lo..hi (labels are drawn below or above).
    static std::vector<Seg> rows(const std::vector<Seg>& v, int lo, int hi) {
        std::vector<Seg> out;
        for (const Seg& s : v) {
            // Both ends must lie inside lo..hi, so a line that only crosses the band is left out.
            if (std::min(s.y1, s.y2) >= lo && std::max(s.y1, s.y2) <= hi) out.push_back(s);
        }
        return out;
    }
    static bool has(const std::vector<Seg>& v, Seg s) {
        // The query is ordered the same way as segments() orders its lines, so callers may give
        // either end first.
        if (std::make_pair(s.x2, s.y2) < std::make_pair(s.x1, s.y1)) {
            std::swap(s.x1, s.x2);
            std::swap(s.y1, s.y2);
        }
        return std::any_of(v.begin(), v.end(),
                           [&](const Seg& t) { return t.x1 == s.x1 && t.y1 == s.y1 && t.x2 == s.x2 && t.y2 == s.y2; });
    }
    void clear() {
        // The flush comes before the clear, so points left in the buffer by a previous draw cannot
        // show up in the next case.
        plotlib::qqflush(st());
        events_.clear();
        labels.clear();
    }
    // Label texts only.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Label& l : labels) out.push_back(l.text);
        return out;
    }
    int width(const char* text) {
        int h = 0, d = 0, w = 0;
        // qqtxtext gives height, depth and width at the current character height. Only the width
        // is used, to predict where a centred or aligned label starts.
        plotlib::qqtxtext(st(), text, h, d, w);
        return w;
    }
    // X axis 0..10, first label 0, step 2, 1980 units, from the default corner.
    void draw_x(int flip, const char* name = "", double end = 10, double step = 2) {
        // The 0 after the corner is the value that the log test replaces with 1. The final 1 is
        // the axis number that the Y-axis tests replace with 2.
        plotlib::qqaxdraw(st(), 0, end, 0, step, 1980, name, flip, kX0, kY0, 0, 1);
        plotlib::qqflush(st());
    }

    std::vector<Label> labels;
    std::vector<Event> events_;

private:
    static void take(void* self, const plotlib::DispatchRecord& r) {
        auto* t = static_cast<AxisDrawTest*>(self);
        if (r.colour) {
            t->events_.push_back({true, r.index, {}});
            return;
        }
        // Device coordinates go back to plot units. x is divided by the scale, and y is mirrored
        // against pageHeightDev, so rows grow downward as they do in the test expectations.
        const double scale = t->st().deviceScale;
        const std::pair<double, double> p{r.x / scale, t->st().pageHeightDev - r.y / scale};
        // A move-to starts a new line. So does a draw-to that arrives with no open line or right
        // after a colour change. Any other draw-to extends the open line, and all other operations
        // are ignored.
        if (r.op == plotlib::kPathMoveTo || t->events_.empty() || t->events_.back().colour) {
            t->events_.push_back({false, 0, {p}});
        } else if (r.op == plotlib::kPathDrawTo) {
            t->events_.back().points.push_back(p);
        }
    }
    static void text(void* self, const char* s, int x, int y, int angle, int height) {
        static_cast<AxisDrawTest*>(self)->labels.push_back({s, x, y, angle, height});
    }
};

TEST_F(AxisDrawTest, DefaultBottomAxisTicksAndLabels) {
    draw_x(0);
    const std::vector<Seg> segs = segments();
    EXPECT_TRUE(has(segs, {kX0, kY0, kX0 + 1979, kY0}));  // the axis line
    // The line is 1980 units long, so its last point is 1979 units from kX0; W = 197.9 units per
    // value. For j = 1, P = int(197.9 + 494 + 0.5) = 692.
    const double W = 1979.0 / 10;
    int ticks = 0;
    for (int j = 0; j <= 10; ++j) {
        const int P = static_cast<int>(j * W + kX0 + 0.5);
        const int len = j % 2 == 0 ? 24 : 16;  // major every other tick, downward
        EXPECT_TRUE(has(segs, {P, kY0, P, kY0 + len})) << j;
        ticks += has(segs, {P, kY0, P, kY0 + len}) ? 1 : 0;
    }
    EXPECT_EQ(ticks, 11);
    // Nothing else but line and ticks above the labels.
    EXPECT_EQ(rows(segs, kY0 - 100, kY0 + 47).size(), 12u);

    const std::vector<std::string> want = {"0.0", "2.0", "4.0", "6.0", "8.0", "10.0"};
    ASSERT_EQ(texts(), want);
    for (size_t i = 0; i < labels.size(); ++i) {
        const Label& l = labels[i];
        const double v = 2.0 * i;
        // Row 48 is the 24 units of outward tick plus the 24 units of label distance.
        EXPECT_EQ(l.y, kY0 + 48) << l.text;
        // Labels are centred on their tick. For "2.0", the tick lies at 2 * 197.9 + 494.5 = 890.3,
        // minus half the text width, truncated.
        EXPECT_EQ(l.x, static_cast<int>(v * W + kX0 + 0.5 - 0.5 * width(l.text.c_str()))) << l.text;
        EXPECT_EQ(l.angle, 0);
        EXPECT_EQ(l.height, 36);
    }
    // The settings are as before: distances and tick lengths positive again.
    EXPECT_EQ(ax().labelDistance[0], 24);
    EXPECT_EQ(ax().nameDistance[0], 30);
    EXPECT_EQ(ax().majorTickLength, 24);
    EXPECT_EQ(ax().minorTickLength, 16);
}

TEST_F(AxisDrawTest, SideAndTickPositionPlaceTicksAndLabels) {
    struct Case {
        int flip, tickPos;
        int majorFrom, majorTo, minorFrom, minorTo;  // across the axis, from y0
        // The label row is the label distance of 24 beyond the tick's far end on the label side.
        // Above the axis it is also moved up by the label height of 36, e.g. -(24 + 24) - 36 for
        // the top axis with outside ticks.
        int labelY;                                  // from y0
    } cases[] = {
        {0, 0, 0, 24, 0, 16, 48},          // bottom, outside
        {1, 0, 0, -24, 0, -16, -48 - 36},  // top, outside (upward), labels above
        {0, 1, 0, -24, 0, -16, 24},        // inside; labels next to the axis
        {1, 1, 0, 24, 0, 16, -24 - 36},
        {0, 2, -12, 12, -8, 8, 36},        // centred on the line
        {1, 2, 12, -12, 8, -8, -36 - 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flip * 10 + c.tickPos);
        clear();
        ax().tickPosition[0] = c.tickPos;
        draw_x(c.flip);
        const std::vector<Seg> segs = segments();
        EXPECT_TRUE(has(segs, {kX0, kY0 + c.majorFrom, kX0, kY0 + c.majorTo}));
        // The first minor tick sits one value along: int(197.9 + 494.5) = 692.
        const int P1 = static_cast<int>(1979.0 / 10 + kX0 + 0.5);
        EXPECT_TRUE(has(segs, {P1, kY0 + c.minorFrom, P1, kY0 + c.minorTo}));
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels[0].y, kY0 + c.labelY);
    }
}

TEST_F(AxisDrawTest, LogarithmicAxisHasDecadeSubdivisions) {
    // labelType 0 gives no labels at all (checked at the end), so only the line and the ticks are
    // drawn.
    ax().labelType[0] = 0;
    plotlib::qqaxdraw(st(), 0, 3, 0, 1, 1980, "", 0, kX0, kY0, 1, 1);
    const std::vector<Seg> segs = segments();
    const double W = 1979.0 / 3;
    for (int d = 0; d <= 3; ++d) {
        const int P = static_cast<int>(d * W + kX0 + 0.5);
        EXPECT_TRUE(has(segs, {P, kY0, P, kY0 + 24})) << d;
    }
    int minors = 0;
    for (int d = 0; d < 3; ++d) {
        for (int i = 2; i <= 9; ++i) {
            // Subdivision i of decade d lies at d + log10(i) decades. For d = 0 and i = 2: 0.30103
            // * 659.67 ≈ 198.6, rounded to 199, so P = 693.
            const int P = kX0 + static_cast<int>(std::lround((d + std::log10(i)) * W));
            EXPECT_TRUE(has(segs, {P, kY0, P, kY0 + 16})) << d << " " << i;
            ++minors;
        }
    }
    // Line, 4 decades and 24 subdivisions: no tick outside the range.
    EXPECT_EQ(segs.size(), 1u + 4u + static_cast<size_t>(minors));
    EXPECT_TRUE(labels.empty());
}

TEST_F(AxisDrawTest, LabelSelectionCodes) {
    struct Sel {
        int n, code, first, last, inc;
    } sels[] = {{5, 0, 0, 5, 1}, {5, 1, 1, 5, 1}, {5, 2, 0, 4, 1}, {5, 3, 1, 4, 1}, {5, 4, 0, 5, 5},
                {5, 5, 0, 0, 1}, {5, 6, 5, 5, 1}, {5, 7, 0, 5, 1}, {0, 4, 0, 0, 0}, {-1, 9, 0, -1, 1}};
    for (const Sel& c : sels) {
        int f = -9, l = -9, i = -9;
        // For n = 5, code 4 returns increment 5, so only the first and the last index are visited.
        // With n = 0 that increment is 0.
        plotlib::qqlabsel(c.n, c.code, f, l, i);
        EXPECT_EQ(f, c.first) << c.code;
        EXPECT_EQ(l, c.last) << c.code;
        EXPECT_EQ(i, c.inc) << c.code;
    }

    // Labels of an axis 0..5, step 1 (count 5: indices 0..5).
    struct Drawn {
        int code;
        std::vector<std::string> texts;
    } drawn[] = {
        {0, {"0.0", "1.0", "2.0", "3.0", "4.0", "5.0"}},
        {3, {"1.0", "2.0", "3.0", "4.0"}},
        {4, {"0.0", "5.0"}},
        {5, {"0.0"}},
        {6, {"5.0"}},
    };
    for (const Drawn& c : drawn) {
        clear();
        ax().labelSelection[0] = c.code;
        draw_x(0, "", 5, 1);
        EXPECT_EQ(texts(), c.texts) << c.code;
    }
    // Code 4 with a single label (count 0): that label once, and the call returns.
    clear();
    ax().labelSelection[0] = 4;
    // A step of 20 on a 0..10 axis gives a count of 0, which is the single-label case described
    // above.
    draw_x(0, "", 10, 20);
    EXPECT_EQ(texts(), std::vector<std::string>{"0.0"});
}

TEST_F(AxisDrawTest, LabelsBetweenTicksAndWithinTheAxis) {
    ax().labelPosition[0] = 1;
    draw_x(0, "", 5, 1);
    const double W = 1979.0 / 5;
    // Between ticks there are five gaps, so labels 0..4 appear and 5.0 is dropped.
    ASSERT_EQ(texts(), (std::vector<std::string>{"0.0", "1.0", "2.0", "3.0", "4.0"}));
    for (size_t i = 0; i < labels.size(); ++i) {
        // Label i is centred on the middle of its gap, i + 0.5 values along, with W = 395.8.
        const double v = i + 0.5;
        EXPECT_EQ(labels[i].x, static_cast<int>(v * W + kX0 + 0.5 - 0.5 * width(labels[i].text.c_str())));
    }
    // labelPosition 2: the end labels are moved inside the axis length.
    clear();
    ax().labelPosition[0] = 2;
    draw_x(0);
    ASSERT_EQ(labels.size(), 6u);
    // The first label starts exactly at the axis start, and the last one ends exactly at the axis
    // end, kX0 + 1980.
    EXPECT_EQ(labels.front().x, kX0);
    EXPECT_EQ(labels.back().x, kX0 + 1980 - width("10.0"));
}

TEST_F(AxisDrawTest, VerticalAndPowerLabels) {
    // X labels reading upward: shifted by half a height, below the ticks.
    ax().labelOrientation[0] = 1;
    draw_x(0);
    ASSERT_EQ(labels.size(), 6u);
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].angle, 90);
        // Upright labels are moved left by half their height of 36, i.e. 18. Their reported point
        // is where the text begins, and since the text runs upward it lies one text width below
        // row 48.
        EXPECT_EQ(labels[i].x, static_cast<int>(2.0 * i * 197.9 + kX0 + 0.5 - 18));
        EXPECT_EQ(labels[i].y, kY0 + 48 + width(labels[i].text.c_str()));
    }
    // Power labels of a log axis: "10" with the exponent raised, centred on
    // the "10", lowered by 0.4 h; the text settings are back afterwards.
    clear();
    ax().labelOrientation[0] = 0;
    ax().logLabelForm[0] = 1;
    ax().labelDigits[0] = -1;
    const int mix = st().mixMode;
    plotlib::qqaxdraw(st(), 0, 2, 0, 1, 1980, "", 0, kX0, kY0, 1, 1);
    ASSERT_EQ(texts(), (std::vector<std::string>{"10[0$", "10[1$", "10[2$"}));
    const int w10 = width("10");
    for (size_t i = 0; i < labels.size(); ++i) {
        // Three labels over 1979 units put the decades 989.5 units apart. Only the width of "10"
        // is used for centring, so the raised exponent does not move the label.
        EXPECT_EQ(labels[i].x, static_cast<int>(i * 989.5 + kX0 + 0.5 - 0.5 * w10));
        // The offset of 0.4 * 36 = 14.4 is truncated, so all three labels sit at row 1861.
        EXPECT_EQ(labels[i].y, static_cast<int>(kY0 + 48 + 0.4 * 36));
    }
    // Power labels change the text mode while they are drawn, and this check shows that the mode
    // is back afterwards.
    EXPECT_EQ(st().mixMode, mix);
}

TEST_F(AxisDrawTest, YAxesAndNames) {
    std::strcpy(ax().axisName[1], "Volt");
    // Left axis (flip 1): ticks to the left, labels right-aligned before them.
    plotlib::qqaxdraw(st(), 0, 5, 0, 1, 1400, ax().axisName[1], 1, kX0, kY0, 0, 2);
    const std::vector<Seg> segs = segments();
    EXPECT_TRUE(has(segs, {kX0, kY0, kX0, kY0 - 1399}));
    const double W = 1399.0 / 5;
    EXPECT_TRUE(has(segs, {kX0 - 24, kY0, kX0, kY0}));
    // W = 1399 / 5 = 279.8. The first minor tick lies half a value above kY0: int(1799.5 - 139.9)
    // = 1659.
    const int P1 = static_cast<int>(kY0 + 0.5 - 0.5 * W);
    EXPECT_TRUE(has(segs, {kX0 - 16, P1, kX0, P1}));
    ASSERT_EQ(labels.size(), 7u);  // six labels and the name
    int extent = 0;
    for (int i = 0; i < 6; ++i) extent = std::max(extent, width(labels[i].text.c_str()));
    for (int i = 0; i < 6; ++i) {
        // Each label ends at 48 units left of the line (24 of tick and 24 of distance), so its
        // start depends on its own width.
        EXPECT_EQ(labels[i].x, kX0 - 48 - width(labels[i].text.c_str()));
        // Each label is centred vertically on its tick by taking away half the height of 36.
        EXPECT_EQ(labels[i].y, static_cast<int>(kY0 - 0.5 - i * W - 18));
    }
    const Label& name = labels[6];
    EXPECT_EQ(name.text, "Volt");
    EXPECT_EQ(name.angle, 90);
    EXPECT_EQ(name.height, 36);
    // The 78 units are 48 of tick and label plus the name distance of 30. The name also clears the
    // widest label and its own height of 36.
    EXPECT_EQ(name.x, kX0 - 78 - extent - 36);
    // The name runs upward and is centred on the 1400-unit length, so it starts half of the spare
    // length above kY0.
    EXPECT_EQ(name.y, kY0 - static_cast<int>((1400 - width("Volt")) * 0.5));

    // Right axis (flip 0): the name reads downward, from the top end.
    clear();
    plotlib::hname(50);
    plotlib::qqaxdraw(st(), 0, 5, 0, 1, 1400, "Volt", 0, kX0 + 1979, kY0, 0, 2);
    ASSERT_EQ(labels.size(), 7u);
    const int wn = [&] {
        // The name is measured at height 50, the value set by hname above. The height is then set
        // back to 36, so later widths use the label height.
        plotlib::qqsethgt(st(), 50);
        const int w = width("Volt");
        plotlib::qqsethgt(st(), 36);
        return w;
    }();
    EXPECT_EQ(labels[6].angle, 270);
    EXPECT_EQ(labels[6].height, 50);
    EXPECT_EQ(labels[6].x, kX0 + 1979 + 78 + extent + 50);
    // A name that reads downward starts from the top end of the axis, kY0 - 1399, and is moved
    // down by half of the spare length.
    EXPECT_EQ(labels[6].y, kY0 - 1400 + 1 + static_cast<int>((1400 - wn) * 0.5));
    EXPECT_EQ(st().charHeight, 36);

    // X axis name below the labels, at the start with justification 1.
    clear();
    plotlib::hname(36);
    ax().nameJustification[0] = 1;
    draw_x(0, "Time");
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back().text, "Time");
    EXPECT_EQ(labels.back().x, kX0);
    // Below the X axis, the name row is the 78 units above plus one label height of 36.
    EXPECT_EQ(labels.back().y, kY0 + 78 + 36);
}

TEST_F(AxisDrawTest, PartColoursAndTheCurrentColourAgain) {
    plotlib::qqsetclr(st(), 1);
    clear();
    ax().partColours[0][0] = 3;   // line
    ax().partColours[0][1] = 4;   // ticks
    ax().partColours[0][2] = -1;  // labels in the current colour
    ax().partColours[0][3] = 5;   // name
    draw_x(0, "Time");
    std::vector<int> colours;
    for (const Event& e : events_) {
        // Runs of the same colour index are collapsed. This leaves only the switches: each part
        // moves to its own colour and then back to colour 1, while the labels, set to -1, cause no
        // switch.
        if (e.colour && (colours.empty() || colours.back() != e.index)) colours.push_back(e.index);
    }
    EXPECT_EQ(colours, (std::vector<int>{3, 1, 4, 1, 5, 1}));
    EXPECT_EQ(st().currentColour, 1);
}

TEST_F(AxisDrawTest, TooManyTicksDrawNoneAndWarnOnce) {
    coretest::StdoutCapture out;
    const auto start = std::chrono::steady_clock::now();
    // Steps of 1e-10 over 1e10 values would mean about 1e20 ticks. The time limit above shows that
    // they are rejected instead of drawn one by one.
    plotlib::qqaxdraw(st(), 0, 1e10, 0, 1e-10, 1980, "", 0, kX0, kY0, 0, 1);
    plotlib::qqaxdraw(st(), 0, 1e10, 0, 1e-10, 1980, "", 1, kX0, kY0 - 1399, 0, 1);
    // A NaN step on the Y axis takes the same path, so three calls produce only their three axis
    // lines.
    plotlib::qqaxdraw(st(), 0, 1, 0, NAN, 1400, "", 1, kX0, kY0, 0, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const std::vector<Seg> segs = segments();
    // The axis lines stay; no tick, no label.
    EXPECT_TRUE(has(segs, {kX0, kY0, kX0 + 1979, kY0}));
    EXPECT_TRUE(has(segs, {kX0, kY0 - 1399, kX0 + 1979, kY0 - 1399}));
    EXPECT_EQ(segs.size(), 3u) << segs.size();
    EXPECT_TRUE(labels.empty());
    const std::string text = out.text();
    // All three rejected calls together print only one warning line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("Warning 2: Incorrect parameter"), std::string::npos) << text;
    // Exactly as many ticks as plot units are drawn.
    clear();
    ax().labelType[0] = 0;
    // A length of 100 units puts values 0..99 one unit apart, one tick per unit. Those are 100
    // ticks, plus the line, giving 101.
    plotlib::qqaxdraw(st(), 0, 99, 0, 2, 100, "", 0, kX0, kY0, 0, 1);
    EXPECT_EQ(segments().size(), 101u);
}

TEST_F(AxisDrawTest, DateTicksOnWholeMonths) {
    st().baseDay = 1;
    st().baseMonth = 1;
    st().baseYear = 2000;
    st().baseDayOfYear = 1;
    st().baseDateSet = 1;
    ax().valueKind[0] = 3;
    ax().labelType[0] = 14;
    ax().dateMajorClass[0] = 1;
    ax().dateMinorClass[0] = 0;
    // 1 January .. 30 June 2000: major ticks and labels on the first of each month.
    plotlib::qqaxdraw(st(), 0, 181, 0, 1, 1820, "", 0, kX0, kY0, 0, 1);
    const std::vector<Seg> segs = segments();
    // Days 0..181 count from 1 January 2000. The firsts of the months are day 0, 31, 60 (2000 has
    // 29 February), 91, 121 and 152.
    const double W = 1819.0 / 181;
    const int firsts[] = {0, 31, 60, 91, 121, 152};
    for (int d : firsts) {
        const int P = static_cast<int>(d * W + kX0 + 0.5);
        EXPECT_TRUE(has(segs, {P, kY0, P, kY0 + 24})) << d;
    }
    // The band holds the axis line and the six month ticks. No other tick is drawn when there is
    // no minor class.
    EXPECT_EQ(rows(segs, kY0 - 100, kY0 + 47).size(), 1u + 6u);
    EXPECT_EQ(texts(), (std::vector<std::string>{"1-Jan-2000", "1-Feb-2000", "1-Mar-2000", "1-Apr-2000",
                                                 "1-May-2000", "1-Jun-2000"}));
    // Minor ticks on single days: 182 of them with the minor length.
    clear();
    ax().dateMinorClass[0] = 1;
    ax().labelType[0] = 0;
    plotlib::qqaxdraw(st(), 0, 181, 0, 1, 1820, "", 0, kX0, kY0, 0, 1);
    const std::vector<Seg> all = segments();
    const auto minor = std::count_if(all.begin(), all.end(), [](const Seg& s) { return s.y2 - s.y1 == 16; });
    EXPECT_EQ(minor, 182);
}

TEST_F(AxisDrawTest, TickLinesAlternateTheirDirection) {
    plotlib::tickLineDirection = 0;
    plotlib::qqtline(st(), 10, 20, 10, 40);
    plotlib::qqtline(st(), 30, 20, 30, 40);
    plotlib::qqflush(st());
    std::vector<Event> lines;
    for (const Event& e : events_) {
        if (!e.colour) lines.push_back(e);
    }
    ASSERT_EQ(lines.size(), 2u);
    // The second tick is drawn from its other end, (30, 40). After two calls the global direction
    // is back to 0.
    EXPECT_EQ(lines[0].points.front(), (std::pair<double, double>{10, 20}));
    EXPECT_EQ(lines[1].points.front(), (std::pair<double, double>{30, 40}));
    EXPECT_EQ(plotlib::tickLineDirection, 0);

    struct Dir {
        int flip, pos, sign;
    } dirs[] = {{0, 0, 1}, {1, 0, -1}, {0, 1, -1}, {1, 1, 1}, {0, 2, 1}, {1, 2, -1}};
    for (const Dir& d : dirs) {
        // The major length starts negative, so every case also shows that qqticdir uses the
        // absolute length and applies its own sign.
        ax().majorTickLength = -24;
        ax().minorTickLength = 16;
        plotlib::qqticdir(st(), d.flip, d.pos);
        EXPECT_EQ(ax().majorTickLength, 24 * d.sign);
        EXPECT_EQ(ax().minorTickLength, 16 * d.sign);
    }
}

TEST_F(AxisDrawTest, DecimalsOfAValue) {
    struct Case {
        double v;
        int digits;
    } cases[] = {{0, -1}, {2, -1}, {10, -1}, {0.2, 1}, {0.25, 2}, {-2.5, 1}, {12.5, 1}, {0.1, 1},
                 {1e-5, 5}, {1.0 / 3.0, 5}, {123456, -1}, {0.001, 3}, {NAN, -1}, {INFINITY, -1}};
    // Whole numbers and non-finite values give -1. Otherwise the result is the number of decimals,
    // for example 2 for 0.25.
    for (const Case& c : cases) EXPECT_EQ(plotlib::qqdigits(c.v), c.digits) << c.v;

    // autoDigits: the digits of the first label and the step.
    ax().autoDigits[0] = 1;
    // With autoDigits, the first label 0 and the step 0.25 give 2 digits, so the last label reads
    // "1.00".
    draw_x(0, "", 1, 0.25);
    EXPECT_EQ(ax().labelDigits[0], 2);
    EXPECT_EQ(texts().back(), "1.00");
}

TEST_F(AxisDrawTest, NameHeightChecksItsRange) {
    struct Case {
        int h, kept;
        bool warns;
    } cases[] = {{0, 36, true}, {10001, 36, true}, {-5, 36, true}, {1, 1, false}, {10000, 10000, false}};
    // The heights 1 to 10000 are accepted. Values outside that range print the warning and keep
    // the old height of 36.
    for (const Case& c : cases) {
        ax().nameHeight = 36;
        coretest::StdoutCapture out;
        plotlib::hname(c.h);
        EXPECT_EQ(ax().nameHeight, c.kept) << c.h;
        EXPECT_EQ(out.text().find("Warning 2: Incorrect parameter in hname") != std::string::npos, c.warns) << c.h;
    }
    // Outside a plot: warning 3, and the height is set all the same.
    st().level = 0;
    coretest::StdoutCapture out;
    plotlib::hname(48);
    EXPECT_EQ(ax().nameHeight, 48);
    EXPECT_NE(out.text().find("Warning 3: Incorrect level in hname"), std::string::npos) << out.text();
    // The level is set back to 1 so the fixture's session continues with a plot open.
    st().level = 1;
}

TEST_F(AxisDrawTest, ExchangeOfAxisSettings) {
    LibraryState::AxisSystem& a = ax();
    for (int k = 0; k < 3; ++k) {
        a.valueKind[k] = 10 + k;
        a.labelType[k] = 20 + k;
        a.labelDistance[k] = 30 + k;
        a.labelJustification[k] = 40 + k;
        a.tickPosition[k] = 50 + k;
        for (int p = 0; p < 4; ++p) a.partColours[k][p] = 100 * k + p;
        // Every string is different, so each swapped slot can be traced back to its axis and its
        // index.
        for (int s = 0; s < 50; ++s) std::snprintf(a.userLabels[k][s], 33, "axis %d string %d", k, s);
    }
    a.userLabelCount[0] = 3;
    // A negative count is treated as zero user labels.
    a.userLabelCount[2] = -4;  // counts as none
    const LibraryState::AxisSystem before = a;

    // Axes 1 and 3 are indices 0 and 2. Strings are swapped only up to the larger of the two
    // counts, here 3, so index 3 stays as it was.
    plotlib::qqswpxy(st(), 1, 3);
    EXPECT_EQ(a.valueKind[0], 12);
    EXPECT_EQ(a.valueKind[2], 10);
    EXPECT_EQ(a.labelType[0], 22);
    EXPECT_EQ(a.labelDistance[2], 30);
    EXPECT_EQ(a.labelJustification[0], 42);
    EXPECT_EQ(a.tickPosition[2], 50);
    EXPECT_EQ(a.userLabelCount[0], -4);
    EXPECT_EQ(a.userLabelCount[2], 3);
    EXPECT_STREQ(a.userLabels[0][2], "axis 2 string 2");
    EXPECT_STREQ(a.userLabels[2][0], "axis 0 string 0");
    EXPECT_STREQ(a.userLabels[0][3], "axis 0 string 3");  // beyond both counts: kept
    EXPECT_EQ(a.partColours[0][3], 203);
    // The label colour of axis 3 was 201 before the swap; now it holds axis 1's old value of 1.
    EXPECT_EQ(a.partColours[2][1], 1);
    EXPECT_EQ(a.valueKind[1], 11);  // the third axis is not touched

    plotlib::qqswpxy(st(), 3, 1);
    // Swapping back restores the struct byte for byte, so the exchange loses nothing.
    EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);

    // An axis swapped with itself, or axis numbers outside 1..3, leave the settings as they are.
    for (auto pair : {std::pair{1, 1}, std::pair{2, 4}, std::pair{0, 1}, std::pair{-1, 2}}) {
        plotlib::qqswpxy(st(), pair.first, pair.second);
        EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0) << pair.first << " " << pair.second;
    }
}

TEST_F(AxisDrawTest, ExtremeSettingsStayWithinTheIntRange) {
    // Positions near the int limits, tick lengths and distances of any size:
    // every position is worked out without overflow and saturated.
    struct Case {
        // The positions, lengths and distances come from each case and are set on both axes. Each
        // case draws both axes on both sides with centred ticks.
        int x0, y0, length, minor, major, labelDistance, nameDistance;
    } cases[] = {
        {2147483000, 100, 5000, 16, 24, 24, 30},
        {100, -2147483000, 5000, 16, 24, 24, 30},
        {100, 2147483000, 5000, 2147483647, -2147483647, 2147483647, -2147483647},
        {-2147483647, -2147483647, 2147483647, 16, 24, -2147483647, 2147483647},
        {100, 100, -2147483647, 16, 24, 24, 30},
        {100, 100, 5000, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        clear();
        ax().minorTickLength = c.minor;
        ax().majorTickLength = c.major;
        for (int k = 0; k < 2; ++k) {
            ax().labelDistance[k] = c.labelDistance;
            ax().nameDistance[k] = c.nameDistance;
            ax().tickPosition[k] = 2;
        }
        {
            coretest::StdoutCapture quiet;
            for (int axis : {1, 2}) {
                for (int flip : {0, 1}) {
                    plotlib::qqaxdraw(st(), 0, 10, 0, 2, c.length, "Name", flip, c.x0, c.y0, 0, axis);
                }
            }
        }
        // There are no geometry checks: the calls must return, and the label distance must be the
        // same as it was before.
        EXPECT_EQ(ax().labelDistance[0], c.labelDistance);
    }
}

}  // namespace

}  // namespace axis_drawing_test
