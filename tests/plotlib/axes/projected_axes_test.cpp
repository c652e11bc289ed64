// Projected 3-D axes: where the three axes lie for each quadrant of the view
// point, decade ticks of a logarithmic axis, the label angles of the three
// label modes and the labels' places along their axis, exponent labels that
// round to zero, and axes whose step is too small for their length.
#include "plotlib/axes/projected_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plotlib/axes/axis_labels.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/axes/view3d_fixture.h"

namespace projected_axes_test {

namespace {

class ProjectedAxes : public view3dtest::Plot3dTest {
protected:
    void view_from(double x, double y, double z) {
        d3().viewMode = 1;
        d3().viewPoint[0] = x;
        d3().viewPoint[1] = y;
        d3().viewPoint[2] = z;
    }
    // Plot point of a user point.
    void user(double x, double y, double z, double& px, double& py) {
        plotlib::qqpos3d(state(), x, y, z, px, py);
    }
    struct Line {
        double ax, ay, bx, by;
    };
    Line user_line(double x0, double y0, double z0, double x1, double y1, double z1) {
        Line l;
        user(x0, y0, z0, l.ax, l.ay);
        user(x1, y1, z1, l.bx, l.by);
        return l;
    }
    bool drawn(const Line& l) const { return has_segment(l.ax, l.ay, l.bx, l.by); }
    // Page angle of a line.
    static double angle(const Line& l) { return std::atan2(l.ay - l.by, l.bx - l.ax); }
};

// Scaling 0..10 on every axis: the axes lie on the box edges the view
// point's quadrant chooses.
TEST_F(ProjectedAxes, AxesLieOnTheEdgesOfTheQuadrant) {
    struct Case {
        double vx, vy;
        double xAt[2], yAt[2], zAt[2];  // (y, z), (x, z), (x, y)
    } cases[] = {
        {4, -5, {0, 0}, {10, 0}, {0, 0}},
        {4, 5, {10, 0}, {10, 0}, {10, 0}},
        {-4, 5, {10, 0}, {0, 0}, {10, 10}},
        {-4, -5, {0, 0}, {0, 0}, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vx * 10 + c.vy);
        open();
        view_from(c.vx, c.vy, 4);
        d3().projectedAxes = 1;
        graf3d_all(0, 10, 0, 2);
        ASSERT_EQ(state().level, 3);
        const Line x = user_line(0, c.xAt[0], c.xAt[1], 10, c.xAt[0], c.xAt[1]);
        const Line y = user_line(c.yAt[0], 0, c.yAt[1], c.yAt[0], 10, c.yAt[1]);
        const Line z = user_line(c.zAt[0], c.zAt[1], 0, c.zAt[0], c.zAt[1], 10);
        // The same edges on the far side of the box.
        const Line xFar = user_line(0, 10 - c.xAt[0], 0, 10, 10 - c.xAt[0], 0);
        const Line zFar = user_line(10 - c.zAt[0], 10 - c.zAt[1], 0, 10 - c.zAt[0], 10 - c.zAt[1], 10);
        close();
        EXPECT_TRUE(drawn(x));
        EXPECT_TRUE(drawn(y));
        EXPECT_TRUE(drawn(z));
        EXPECT_FALSE(drawn(xFar));
        EXPECT_FALSE(drawn(zFar));
        segments.clear();
    }
}

// A logarithmic x axis over three decades with a step of one decade and two
// ticks per label: major ticks at the decades, minor ticks at 2..9 times
// each decade, none half-way between decades.
TEST_F(ProjectedAxes, DecadeTicksOfALogarithmicAxis) {
    open();
    d3().projectedAxes = 1;
    axis().logScale[0] = 1;
    axis().ticksPerLabel[0] = 2;
    axis().labelType[0] = 0;
    plotlib::graf3d(0, 3, 0, 1, 0, 10, 0, 2, 0, 10, 0, 2);
    ASSERT_EQ(state().level, 3);
    // Ticks run along the y axis' direction (x lies at y = 0, z = 0).
    const Line yAxis = user_line(1000, 0, 0, 1000, 10, 0);
    const double a = angle(yAxis);
    const double cO = std::cos(a), sO = std::sin(a);
    struct Tick {
        double value;
        int length;
    };
    std::vector<Tick> ticks;
    for (int j = 0; j <= 3; ++j) ticks.push_back({std::pow(10.0, j), 24});
    for (int j = 0; j < 3; ++j)
        for (int k = 2; k <= 9; ++k) ticks.push_back({k * std::pow(10.0, j), 16});
    std::vector<Line> expected;
    for (const Tick& t : ticks) {
        Line l;
        user(t.value, 0, 0, l.ax, l.ay);
        l.bx = l.ax - cO * t.length;
        l.by = l.ay + sO * t.length;
        expected.push_back(l);
    }
    double halfX, halfY;
    user(std::pow(10.0, 0.5), 0, 0, halfX, halfY);
    close();
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(drawn(expected[i])) << ticks[i].value;
    EXPECT_FALSE(touches(halfX, halfY));
}

// Labels of mode 1 are horizontal; modes 2 and 3 turn the x labels (side 0)
// along the x axis, and mode 3 turns the y labels (side 1) along the x axis
// too (the y axis' other axis), mode 2 along the y axis.
TEST_F(ProjectedAxes, LabelAnglesOfTheThreeModes) {
    struct Case {
        int mode;
        bool xAlongX, yAlongX, yAlongY;
    } cases[] = {{1, false, false, false}, {2, true, false, true}, {3, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        open("VIRT");
        d3().projectedAxes = c.mode;
        graf3d_all(0, 10, 0, 2);
        const int xDeg = static_cast<int>(angle(user_line(0, 0, 0, 10, 0, 0)) / state().degToRad);
        const int yDeg = static_cast<int>(angle(user_line(10, 0, 0, 10, 10, 0)) / state().degToRad);
        ASSERT_EQ(texts.size(), 18u);  // six labels per axis
        for (int i = 0; i < 6; ++i) EXPECT_EQ(texts[i].angle, c.xAlongX ? xDeg : 0) << i;
        const int yExpected = c.yAlongX ? xDeg : c.yAlongY ? yDeg : 0;
        for (int i = 6; i < 12; ++i) EXPECT_EQ(texts[i].angle, yExpected) << i;
        for (int i = 12; i < 18; ++i) EXPECT_EQ(texts[i].angle, 0) << i;
        close();
        texts.clear();
    }
}

// Each label stands at its own value: from one x label to the next the
// page position moves as the axis point moves by one step, give or take the
// change of the label's width (less than a character's height), in every
// label mode.
TEST_F(ProjectedAxes, LabelsAdvanceAlongTheirAxis) {
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        open("VIRT");
        d3().projectedAxes = mode;
        graf3d_all(0, 10, 0, 2);
        ASSERT_EQ(texts.size(), 18u);
        const double slack = state().charHeight;
        for (int i = 1; i < 6; ++i) {
            const Line step = user_line(2.0 * (i - 1), 0, 0, 2.0 * i, 0, 0);
            const double dx = step.bx - step.ax, dy = step.by - step.ay;
            // Steps so long that a label off its place cannot pass.
            ASSERT_GT(std::fabs(dx), 2 * slack);
            EXPECT_NEAR(texts[i].x - texts[i - 1].x, dx, slack) << i;
            EXPECT_NEAR(texts[i].y - texts[i - 1].y, dy, slack) << i;
        }
        close();
        texts.clear();
    }
}

// -0.3 + 3 * 0.1 is not quite 0; the exponent label types print it as 0.
TEST_F(ProjectedAxes, ExponentLabelsRoundTinyValuesToZero) {
    for (int type : {2, 13, 16}) {
        SCOPED_TRACE(type);
        open("VIRT");
        d3().projectedAxes = 1;
        axis().labelType[0] = type;
        plotlib::graf3d(-0.3, 0.3, -0.3, 0.1, 0, 10, 0, 2, 0, 10, 0, 2);
        ASSERT_GE(texts.size(), 7u);
        char zero[81], tiny[81];
        plotlib::qqlabtxt(state(), 0.0, 3, 0, 1, zero, 81);
        plotlib::qqlabtxt(state(), -0.3 + 3 * 0.1, 3, 0, 1, tiny, 81);
        EXPECT_STRNE(zero, tiny);
        EXPECT_EQ(texts[3].text, zero);
        close();
        texts.clear();
    }
}

// An axis with far more ticks than plot units keeps its line, draws no
// ticks or labels and warns once, in both ways of drawing the axes.
TEST_F(ProjectedAxes, TooManyTicksWarnOnce) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        open();
        d3().projectedAxes = mode;
        coretest::StdoutCapture out;
        plotlib::graf3d(0, 1e10, 0, 1e-10, 0, 10, 0, 2, 0, 1e10, 0, 1e-10);
        EXPECT_EQ(state().level, 3);
        const std::string text = out.text();
        const size_t first = text.find("Warning 2:");
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find("Warning 2:", first + 1), std::string::npos) << text;
        close();
        segments.clear();
        texts.clear();
    }
}

}  // namespace

}  // namespace projected_axes_test
