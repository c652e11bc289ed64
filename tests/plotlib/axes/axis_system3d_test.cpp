// The 3-D axis system: graf3d's set-up and its faults, the view point and
// focus, the view matrix, and the conversions between user, box and plot
// coordinates.
#include "plotlib/axes/axis_system3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plotlib/gravex.h"
#include "tests/plotlib/axes/view3d_fixture.h"

namespace axis_system3d_test {

namespace {

using view3dtest::warned;

// Everything comes from Plot3dTest: open, graf3d_all, project, axis, d3, state and the recorded
// texts.
class AxisSystem3d : public view3dtest::Plot3dTest {};

// graf3d_all(0, 10, 0, 2) gives every axis the scale row {0, 10, 0, 2}. The view point is (4, -5,
// 4), the focus is the box centre, and every box length is 2. screenScale is half the shorter axis
// length. The screen centre sits in the middle of the axis area, and y is subtracted because the
// axis origin is at the area's lower edge on a page whose y grows downward.
TEST_F(AxisSystem3d, DefaultsPutTheBoxCentreOnTheScreenCentre) {
    open("VIRT");
    graf3d_all(0, 10, 0, 2);
    const auto& a = axis();
    const auto& d = d3();
    EXPECT_EQ(state().level, 3);
    EXPECT_EQ(a.axisKind, 3);
    EXPECT_EQ(d.viewMode, 0);
    const double view[3] = {4, -5, 4};
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(d.viewPoint[k], view[k]);
        EXPECT_DOUBLE_EQ(d.focusPoint[k], 0.0);
        EXPECT_DOUBLE_EQ(d.boxLength[k], 2.0);
        const double scale[4] = {0, 10, 0, 2};
        for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(d.scale3d[k][j], scale[j]);
    }
    const int nx = a.axisLength[0], ny = a.axisLength[1];
    EXPECT_DOUBLE_EQ(d.screenScale, 0.5 * std::min(nx, ny));
    EXPECT_DOUBLE_EQ(d.screenCentreX, a.axisOriginX + nx * 0.5);
    EXPECT_DOUBLE_EQ(d.screenCentreY, a.axisOriginY - ny * 0.5);
    double px, py;
    project(0, 0, 0, px, py);
    EXPECT_NEAR(px, d.screenCentreX, 1e-9);
    EXPECT_NEAR(py, d.screenCentreY, 1e-9);
    // The whole box lies in the square of side min(nx, ny) round the centre.
    for (int c = 0; c < 8; ++c) {
        // Bits 0, 1 and 2 of c choose the sign of x, y and z, which gives the eight corners (±1,
        // ±1, ±1) of the box.
        project(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1, px, py);
        EXPECT_LT(std::fabs(px - d.screenCentreX), d.screenScale) << c;
        EXPECT_LT(std::fabs(py - d.screenCentreY), d.screenScale) << c;
    }
}

// In each row, warnings 9, 10, 12 and 50 are each checked for presence or absence. Equal limits or
// a zero step (1e-40 counts as zero) stop graf3d at level 1. A first label outside the limits
// (12), or a step whose sign disagrees with the limits (50), only warns, and graf3d reaches level
// 3. Falling limits 10..0 with step -2 give no warning.
TEST_F(AxisSystem3d, ScalingFaultsStopOnlyForEqualLimitsOrZeroStep) {
    struct Case {
        double v[3][4];
        std::vector<int> warnings;
        int level;
    } cases[] = {
        // x limits equal (10, and 50 for its step), z step 0 (9): both axes
        // after x are still checked.
        {{{0, 0, 0, 2}, {0, 10, 0, 2}, {0, 10, 0, 0}}, {10, 50, 9}, 1},
        {{{0, 10, 0, 2}, {0, 10, 0, 2}, {0, 10, 0, 1e-40}}, {9}, 1},
        {{{0, 10, 12, 2}, {0, 10, 0, 2}, {0, 10, 0, 2}}, {12}, 3},
        {{{0, 10, 0, -2}, {0, 10, 0, 2}, {0, 10, 0, 2}}, {50}, 3},
        {{{10, 0, 10, -2}, {0, 10, 0, 2}, {0, 10, 0, 2}}, {}, 3},
    };
    open("VIRT");
    for (const Case& c : cases) {
        // The trace number is built from the x row, which is enough to tell the rows apart.
        SCOPED_TRACE(c.v[0][0] * 1000 + c.v[0][1] * 100 + c.v[0][2] * 10 + c.v[0][3]);
        // The level is forced back to 1 so graf3d may run. screenScale -1 marks an unset 3-D
        // system, so it stays negative exactly when graf3d stopped.
        state().level = 1;
        axis().axesSuppressed = 1;
        d3().screenScale = -1;
        coretest::StdoutCapture out;
        plotlib::graf3d(c.v[0][0], c.v[0][1], c.v[0][2], c.v[0][3], c.v[1][0], c.v[1][1], c.v[1][2],
                        c.v[1][3], c.v[2][0], c.v[2][1], c.v[2][2], c.v[2][3]);
        const std::string text = out.text();
        for (int n : {9, 10, 12, 50}) {
            const bool expected = std::find(c.warnings.begin(), c.warnings.end(), n) != c.warnings.end();
            EXPECT_EQ(warned(text, n), expected) << n << text;
        }
        EXPECT_EQ(state().level, c.level);
        // Nothing of the 3-D system is set when it stops.
        EXPECT_EQ(d3().screenScale < 0, c.level == 1);
    }
}

// Before open, graf3d warns 3 because of the level. After a successful graf3d at level 3, a second
// call warns 3 again and the x upper limit stays 10 instead of 5.
TEST_F(AxisSystem3d, WrongLevelChangesNothing) {
    {
        coretest::StdoutCapture out;
        graf3d_all(0, 10, 0, 2);
        EXPECT_TRUE(warned(out.text(), 3)) << out.text();
    }
    open("VIRT");
    axis().axesSuppressed = 1;
    graf3d_all(0, 10, 0, 2);
    ASSERT_EQ(state().level, 3);
    coretest::StdoutCapture out;
    graf3d_all(0, 5, 0, 1);
    EXPECT_TRUE(warned(out.text(), 3)) << out.text();
    EXPECT_DOUBLE_EQ(d3().scale3d[0][1], 10.0);
}

TEST_F(AxisSystem3d, ViewPointKinds) {
    struct Case {
        int mode;
        double point[3];
        double expected[3];
        int modeAfter;
        bool warning33;
    } cases[] = {
        {1, {1, 0, 0}, {4, -5, 4}, 1, true},  // on a face counts as inside
        {1, {0.5, -0.5, 0.5}, {4, -5, 4}, 1, true},
        {1, {1.0001, 0, 0}, {1.0001, 0, 0}, 1, false},
        {1, {0, 0, -3}, {0, 0, -3}, 1, false},
        {0, {9, 9, 9}, {4, -5, 4}, 0, false},
        {3, {0, 0, 5}, {0, 5, 0}, 1, false},
        {3, {90, 0, 5}, {5, 0, 0}, 1, false},
        {3, {0, 90, 5}, {0, 0, 5}, 1, false},
        {3, {180, -90, 2}, {0, 0, -2}, 1, false},
        {2, {20, 5, 5}, {3, 0, 0}, 1, false},
        {2, {5, 5, 5}, {4, -5, 4}, 1, true},  // the box centre
    };
    open("VIRT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.point[0] * 100 + c.point[1] * 10 + c.point[2]);
        d3().viewMode = c.mode;
        for (int k = 0; k < 3; ++k) d3().viewPoint[k] = c.point[k];
        coretest::StdoutCapture out;
        // All three user ranges are 0..10, which puts the box centre at user point (5, 5, 5).
        plotlib::qqview3d(state(), 0, 10, 0, 10, 0, 10);
        EXPECT_EQ(out.text().find("Warning 33: Incorrect viewpoint") != std::string::npos, c.warning33)
            << out.text();
        EXPECT_EQ(d3().viewMode, c.modeAfter);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(d3().viewPoint[k], c.expected[k], 1e-5) << k;
    }
}

// Focus mode 0 resets the focus to the origin. Mode 2 converts user values: (10, 0, 5) becomes (1,
// -1, 0). Modes 1 and 7 keep the input. The mode itself never changes. Lights 1 to 3 are converted
// the same way as view points and all end with positionKind 1.
TEST_F(AxisSystem3d, FocusPointAndLightPositions) {
    open("VIRT");
    struct Case {
        int mode;
        double input[3];
        double expected[3];
    } cases[] = {
        {0, {3, 3, 3}, {0, 0, 0}},
        {2, {10, 0, 5}, {1, -1, 0}},
        {1, {0.3, 0.2, 0.1}, {0.3, 0.2, 0.1}},
        {7, {0.3, 0.2, 0.1}, {0.3, 0.2, 0.1}},
    };
    for (const Case& c : cases) {
        d3().focusMode = c.mode;
        for (int k = 0; k < 3; ++k) d3().focusInput[k] = c.input[k];
        plotlib::qqview3d(state(), 0, 10, 0, 10, 0, 10);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(d3().focusPoint[k], c.expected[k], 1e-12) << c.mode;
        EXPECT_EQ(d3().focusMode, c.mode);
    }
    // Lights given in user values or angles end in box coordinates (ABS).
    auto& lights = state().lights;
    lights[1].positionKind = 2;
    lights[1].position[0] = 10, lights[1].position[1] = 10, lights[1].position[2] = 0;
    lights[2].positionKind = 3;
    lights[2].position[0] = 0, lights[2].position[1] = 0, lights[2].position[2] = 7;
    lights[3].positionKind = 1;
    lights[3].position[0] = 20, lights[3].position[1] = 20, lights[3].position[2] = 20;
    plotlib::qqview3d(state(), 0, 10, 0, 10, 0, 10);
    const double expected[3][3] = {{1, 1, -1}, {0, 7, 0}, {20, 20, 20}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lights[i + 1].positionKind, 1) << i;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(lights[i + 1].position[k], expected[i][k], 1e-9) << i;
    }
}

// (X, Y, Z, W) of a box point under a matrix.
void apply(const double m[4][4], const double p[3], double h[4]) {
    // Multiplies the 4x4 matrix by (p, 1). Row 3 gives the divisor W, so picture coordinates are
    // X/W and Y/W.
    for (int r = 0; r < 4; ++r) h[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
}

// The arguments of qqmat3d are the view point, the focus, the roll, the half angle, the near
// distance, the far distance (negative means none), the zoom, the parallel flag (0 here) and the
// output matrix. For the first row, d = sqrt(16 + 25 + 16) ≈ 7.55, W at the focus is d·tan(half),
// and Z/W = 1 - 1/7.55 ≈ 0.868. A far distance rescales this by 1 - near/far.
TEST_F(AxisSystem3d, PerspectiveMatrixPutsTheFocusInTheMiddleAndDepthIntoZ) {
    struct Case {
        double view[3], focus[3], roll, far;
    } cases[] = {
        {{4, -5, 4}, {0, 0, 0}, 0, -1},
        {{4, -5, 4}, {0.5, 0.2, -0.3}, 0.3, -1},
        {{-3, 2, -6}, {0, 0, 0}, 1.2, 20},
        {{0, 7, 0}, {0, 0, 1}, 0, 10},
        {{0, 0, 5}, {0, 0, 0}, 0.7, -1},  // vertical line of sight
    };
    // Half angle and near distance passed to every qqmat3d call in this test.
    const double half = 0.2449787, nearD = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view[0] * 100 + c.view[1] * 10 + c.view[2]);
        double m[4][4];
        plotlib::qqmat3d(c.view, c.focus, c.roll, half, nearD, c.far, 1.0, 0, m);
        double h[4];
        apply(m, c.focus, h);
        const double d = std::sqrt(std::pow(c.view[0] - c.focus[0], 2) + std::pow(c.view[1] - c.focus[1], 2) +
                                   std::pow(c.view[2] - c.focus[2], 2));
        EXPECT_NEAR(h[0], 0, 1e-9);
        EXPECT_NEAR(h[1], 0, 1e-9);
        EXPECT_NEAR(h[3], d * std::tan(half), 1e-9);
        const double zw = c.far < 0 ? 1 - nearD / d : (1 - nearD / d) / (1 - nearD / c.far);
        EXPECT_NEAR(h[2] / h[3], zw, 1e-9);
        // A point on the line of sight one unit in front of the view point
        // lies on the near plane.
        double p[3];
        // This point lies exactly the near distance (1) from the view point along the line of
        // sight, so Z/W is 0 and X is 0.
        for (int k = 0; k < 3; ++k) p[k] = c.view[k] + (c.focus[k] - c.view[k]) / d;
        apply(m, p, h);
        EXPECT_NEAR(h[2] / h[3], 0.0, 1e-9);
        EXPECT_NEAR(h[0], 0, 1e-9);
        // Picture directions are unit vectors at right angles.
        double dot = 0, n0 = 0, n1 = 0;
        // The first two rows' 3x3 parts are checked to be orthonormal. This includes the vertical
        // line of sight, where the roll still fixes the picture directions.
        for (int k = 0; k < 3; ++k) {
            dot += m[0][k] * m[1][k];
            n0 += m[0][k] * m[0][k];
            n1 += m[1][k] * m[1][k];
        }
        EXPECT_NEAR(dot, 0, 1e-12);
        EXPECT_NEAR(n0, 1, 1e-12);
        EXPECT_NEAR(n1, 1, 1e-12);
    }
}

// Each row checks only the signs of X and Y. Viewed from below, W is negative, so these signs are
// not the on-screen ones. A roll of a quarter turn moves x from the right to up.
TEST_F(AxisSystem3d, MatrixOrientation) {
    struct Case {
        double view[3], roll;
        double point[3];
        int signX, signY;  // signs of X and Y of the point (0: zero)
    } cases[] = {
        // From above (either sign of dz): x to the right, y up the page.
        {{0, 0, 5}, 0, {1, 0, 0}, 1, 0},
        {{0, 0, 5}, 0, {0, 1, 0}, 0, 1},
        {{0, 0, -5}, 0, {1, 0, 0}, 1, 0},
        {{0, 0, -5}, 0, {0, 1, 0}, 0, 1},
        // A quarter turn of roll turns x up the page.
        {{0, 0, 5}, 1.5707963267948966, {1, 0, 0}, 0, 1},
        // The default view: z straight up; x to the right and, nearer the
        // viewer, down the page.
        {{4, -5, 4}, 0, {0, 0, 1}, 0, 1},
        {{4, -5, 4}, 0, {1, 0, 0}, 1, -1},
        {{0, -5, 0}, 0, {1, 0, 0}, 1, 0},
        {{0, -5, 0}, 0, {0, 0, 1}, 0, 1},
    };
    const double focus[3] = {0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view[0] * 100 + c.view[1] * 10 + c.view[2] + c.roll);
        double m[4][4], h[4];
        plotlib::qqmat3d(c.view, focus, c.roll, 0.2449787, 1.0, -1.0, 1.0, 0, m);
        apply(m, c.point, h);
        // Values within 1e-9 of zero count as sign 0.
        auto sign = [](double v) { return std::fabs(v) < 1e-9 ? 0 : (v > 0 ? 1 : -1); };
        // The rows themselves: seen from below the divisor W is negative.
        EXPECT_EQ(sign(h[0]), c.signX) << h[0];
        EXPECT_EQ(sign(h[1]), c.signY) << h[1];
    }
}

// With the parallel flag 1, W is 2/zoom for every point. The view point is 5 away from the focus
// (sqrt(9 + 16)). Depth Z at the focus is 5 · 1/10 without a far distance and 5 · 1/8 with far 8.
TEST_F(AxisSystem3d, ParallelMatrixHasAConstantDivisor) {
    const double view[3] = {3, -4, 0}, focus[3] = {0, 0, 0};
    struct Case {
        double zoom, far, depthScale;
    } cases[] = {{1.0, -1, 1.0 / 10}, {2.0, -1, 1.0 / 10}, {0.5, 8, 1.0 / 8}};
    for (const Case& c : cases) {
        double m[4][4], h[4];
        plotlib::qqmat3d(view, focus, 0, 0.2449787, 1.0, c.far, c.zoom, 1, m);
        const double pts[3][3] = {{0, 0, 0}, {1, 1, 1}, {-2, 0.5, 3}};
        for (const auto& p : pts) {
            apply(m, p, h);
            EXPECT_DOUBLE_EQ(h[3], 2.0 / c.zoom);
        }
        // A point one unit up lies one unit up in the picture, scaled by
        // the zoom; the focus is 5 units away.
        const double up[3] = {0, 0, 1};
        apply(m, up, h);
        EXPECT_NEAR(h[1] / h[3], c.zoom / 2.0, 1e-12);
        apply(m, focus, h);
        EXPECT_NEAR(h[2], 5 * c.depthScale, 1e-12);
    }
}

// The expected box values follow box = length · ((u - lo)/(hi - lo) - 0.5), with u = log10(user)
// on log axes. For limits 10..0, length 2 and user value 2.5: (2.5 - 10)/(-10) = 0.75, and 2 ·
// 0.25 = 0.5. For the log row, 1000 gives u = 3 and box 1.
TEST_F(AxisSystem3d, UserBoxConversionsBothWays) {
    open("VIRT");
    struct Case {
        double lo, hi;
        int log;
        double length;
        double user, box;
    } cases[] = {
        {0, 10, 0, 2, 0, -1},       {0, 10, 0, 2, 10, 1},       {0, 10, 0, 2, 5, 0},
        {10, 0, 0, 2, 10, -1},      {10, 0, 0, 2, 0, 1},        {10, 0, 0, 2, 2.5, 0.5},
        {0, 3, 1, 2, 1000, 1},      {0, 3, 1, 2, 1, -1},        {0, 3, 1, 2, std::pow(10, 1.5), 0},
        {0, 10, 0, 4, 10, 2},       {-5, 5, 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lo * 1000 + c.hi * 100 + c.log * 10 + c.user);
        for (int k = 0; k < 3; ++k) {
            d3().scale3d[k][0] = c.lo;
            d3().scale3d[k][1] = c.hi;
            d3().logFlags3d[k] = c.log;
            d3().boxLength[k] = c.length;
        }
        // All three coordinates take the same value. x and z check qqusrbox, and y checks the
        // round trip back through qqboxusr.
        double x = c.user, y = c.user, z = c.user;
        plotlib::qqusrbox(state(), x, y, z);
        EXPECT_NEAR(x, c.box, 1e-12);
        EXPECT_NEAR(z, c.box, 1e-12);
        plotlib::qqboxusr(state(), x, y, z);
        // The tolerance is relative for large values such as 1000.
        EXPECT_NEAR(y, c.user, 1e-9 * std::max(1.0, c.user));
        double xs[2] = {c.user, c.user}, ys[2] = {c.user, c.user}, zs[2] = {c.user, c.user};
        // qqusrarr converts the arrays in place, and the second element is checked.
        plotlib::qqusrarr(state(), xs, ys, zs, 2);
        EXPECT_NEAR(ys[1], c.box, 1e-12);
    }
}

// qqusrlen turns sizes into box lengths: 5 on 0..10 with length 2 gives 1, and reversed limits
// give -1. On the log axis 0..3, size 100 becomes log10(100) = 2, and 2 · 2/3 = 4/3. The user
// transform acts on box coordinates: (10, 5, 5) is box (1, 0, 0), which becomes (0, 1, 0.5).
// qqusrbox ignores the transform.
TEST_F(AxisSystem3d, SizesAndTheUserTransform) {
    open("VIRT");
    struct Case {
        double lo, hi;
        int log;
        double size, box;
    } cases[] = {{0, 10, 0, 5, 1}, {10, 0, 0, 5, -1}, {0, 3, 1, 100, 4.0 / 3}};
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            d3().scale3d[k][0] = c.lo;
            d3().scale3d[k][1] = c.hi;
            d3().logFlags3d[k] = c.log;
            d3().boxLength[k] = 2;
        }
        double x = c.size, y = c.size, z = c.size;
        plotlib::qqusrlen(state(), x, y, z);
        EXPECT_NEAR(x, c.box, 1e-12) << c.size;
    }
    for (int k = 0; k < 3; ++k) {
        d3().scale3d[k][0] = 0;
        d3().scale3d[k][1] = 10;
        d3().logFlags3d[k] = 0;
    }
    // The transform exchanges x and y and moves z up by 0.5, from the old values.
    const double t[3][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0.5}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) d3().userTransform[i][j] = t[i][j];
    d3().userTransformOn = 1;
    double x = 10, y = 5, z = 5;
    plotlib::qqusr3d(state(), x, y, z);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 1);
    EXPECT_DOUBLE_EQ(z, 0.5);
    x = 10, y = 5, z = 5;
    plotlib::qqusrbox(state(), x, y, z);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(z, 0);
    x = 10, y = 0, z = 0;
    plotlib::qqusrlen(state(), x, y, z);  // translation included
    EXPECT_DOUBLE_EQ(y, 2);
    EXPECT_DOUBLE_EQ(z, 0.5);
    double xs[1] = {10}, ys[1] = {5}, zs[1] = {5};
    plotlib::qqusrarr(state(), xs, ys, zs, 1);
    EXPECT_DOUBLE_EQ(ys[0], 1);
    d3().userTransformOn = 0;
    x = 10, y = 5, z = 5;
    plotlib::qqusr3d(state(), x, y, z);
    EXPECT_DOUBLE_EQ(x, 1);
}

// x is given as 10..0, y as exponents 3..1 on a log axis, and z is scaled automatically. The user
// ranges come out ordered from low to high: y becomes 10..1000 and z the data limits 0.5..700.
// scale3d keeps x in the order given.
TEST_F(AxisSystem3d, UserRangesAreOrdered) {
    open("VIRT");
    axis().logScale[0] = 0;
    axis().logScale[1] = 1;
    axis().logScale[2] = 1;
    axis().autoScale[1] = 0;
    axis().autoScale[2] = 1;
    axis().dataMin[2] = 0.5;
    axis().dataMax[2] = 700;
    plotlib::qqscl3d(state(), 10, 0, 3, 1, 0, 3);
    const double expected[3][2] = {{0, 10}, {10, 1000}, {0.5, 700}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(d3().userRange3d[k][0], expected[k][0], 1e-9) << k;
        EXPECT_NEAR(d3().userRange3d[k][1], expected[k][1], 1e-9) << k;
    }
    EXPECT_DOUBLE_EQ(d3().scale3d[0][0], 10);
    EXPECT_DOUBLE_EQ(d3().scale3d[0][1], 0);
}

// A y flip maps py to pageHeightDev - py, but only while yFlipOff is 0. On 0..10 with box length
// 2, user (7.5, 3.5, 9) is box ((7.5 - 5)/5, (3.5 - 5)/5, (9 - 5)/5) = (0.5, -0.3, 0.8), the
// reference point.
TEST_F(AxisSystem3d, PlotPositionsFlipWithThePageUnlessInternal) {
    open("VIRT");
    axis().axesSuppressed = 1;
    graf3d_all(0, 10, 0, 2);
    double px0, py0, px, py;
    project(0.5, -0.3, 0.8, px0, py0);
    const double h = state().pageHeightDev;
    struct Case {
        int flipOn, internal;
        bool flipped;
    } cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}, {0, 1, false}};
    for (const Case& c : cases) {
        state().yFlipOn = static_cast<uint8_t>(c.flipOn);
        state().yFlipOff = static_cast<uint8_t>(c.internal);
        project(0.5, -0.3, 0.8, px, py);
        EXPECT_DOUBLE_EQ(px, px0);
        EXPECT_NEAR(py, c.flipped ? h - py0 : py0, 1e-9);
        // qqpos3d takes user values: 7.5, 3.5, 9 are the same box point.
        plotlib::qqpos3d(state(), 7.5, 3.5, 9, px, py);
        EXPECT_NEAR(px, px0, 1e-9);
        EXPECT_NEAR(py, c.flipped ? h - py0 : py0, 1e-9);
    }
}

// A centring value of 1 is 2 after graf3d, and a suppressed-axes flag of 1 is still 1.
TEST_F(AxisSystem3d, CentringIsDoneOnceAndSuppressedAxesStayAsTheyWere) {
    open("VIRT");
    axis().centring = 1;
    axis().axesSuppressed = 1;
    graf3d_all(0, 10, 0, 2);
    EXPECT_EQ(state().level, 3);
    EXPECT_EQ(axis().centring, 2);
    EXPECT_EQ(axis().axesSuppressed, 1);
}

// The labels and names are drawn one and a half times as high, and the
// heights come back afterwards.
TEST_F(AxisSystem3d, AxesInPlanesUseLargerTexts) {
    // Heights 40 and 50 are drawn as 60 and 75 (× 1.5). Every text other than the axis name must
    // have height 60, and charHeight and nameHeight are back at 40 and 50 afterwards.
    open("VIRT");
    plotlib::height(40);
    plotlib::hname(50);
    std::snprintf(axis().axisName[0], sizeof axis().axisName[0], "%s", "X-axis");
    graf3d_all(0, 10, 0, 2);
    ASSERT_FALSE(texts.empty());
    bool sawName = false;
    for (const auto& t : texts) {
        if (t.text == "X-axis") {
            sawName = true;
            EXPECT_EQ(t.height, 75);
        } else {
            EXPECT_EQ(t.height, 60) << t.text;
        }
    }
    EXPECT_TRUE(sawName);
    EXPECT_EQ(state().charHeight, 40);
    EXPECT_EQ(axis().nameHeight, 50);
}

}  // namespace

}  // namespace axis_system3d_test
