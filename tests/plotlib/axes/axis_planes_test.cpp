// Axis planes: grfini and grffin with their levels and warnings, and the
// mapping of the 2-D axis area onto the plane's quadrilateral.
#include "plotlib/draw/plane_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plotlib/axes/axis_system3d.h"
#include "plotlib/gravex.h"
#include "tests/plotlib/axes/view3d_fixture.h"

namespace axis_planes_test {

namespace {

using view3dtest::warned;

class AxisPlanes : public view3dtest::Plot3dTest {
protected:
    // A 3-D axis system without drawn axes.
    void open3d(const char* device = "VIRT") {
        open(device);
        axis().axesSuppressed = 1;
        graf3d_all(0, 10, 0, 2);
        ASSERT_EQ(state().level, 3);
    }
    // Where the plane mapping should put box point p: its projection plus
    // the page offsets.
    void expected(const double p[3], double& x, double& y) {
        double hx, hy, hz, hw;
        plotlib::qqhom3d(state(), p[0], p[1], p[2], hx, hy, hz, hw);
        x = d3().screenCentreX + d3().screenScale * hx / hw + state().originX;
        y = d3().screenCentreY - d3().screenScale * hy / hw + state().originY;
    }
};

TEST_F(AxisPlanes, TheAxisAreaLandsOnTheQuadrilateral) {
    open3d();
    state().originX = 30;
    state().originY = -20;
    const double p1[3] = {-1, -1, -1}, p2[3] = {1, -0.5, -1}, p3[3] = {0.8, 1, 0.6};
    plotlib::grfini(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2]);
    ASSERT_EQ(state().level, 1);
    EXPECT_EQ(d3().planeActive, 1);
    const int nx = axis().axisLength[0], ny = axis().axisLength[1];
    const double ox = axis().axisOriginX + state().originX;
    const double oy = axis().axisOriginY + state().originY;
    const double p4[3] = {p1[0] + p3[0] - p2[0], p1[1] + p3[1] - p2[1], p1[2] + p3[2] - p2[2]};
    const double mid[3] = {(p1[0] + p3[0]) / 2, (p1[1] + p3[1]) / 2, (p1[2] + p3[2]) / 2};
    struct Case {
        double x, y;
        const double* box;
    } cases[] = {
        {ox, oy, p1},
        {ox + nx - 1, oy, p2},
        {ox + nx - 1, oy - (ny - 1), p3},
        {ox, oy - (ny - 1), p4},
        {ox + (nx - 1) / 2.0, oy - (ny - 1) / 2.0, mid},
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y, ex, ey;
        plotlib::qqplane3(state(), x, y);
        expected(c.box, ex, ey);
        EXPECT_NEAR(x, ex, 1e-9) << c.x << " " << c.y;
        EXPECT_NEAR(y, ey, 1e-9) << c.x << " " << c.y;
    }
    plotlib::grffin();
}

// A plane seen straight on at unit scale maps a page point onto itself.
TEST_F(AxisPlanes, IdentityViewKeepsPagePoints) {
    open3d();
    auto& a = axis();
    auto& d = d3();
    a.axisOriginX = 100;
    a.axisOriginY = 600;
    a.axisLength[0] = 501;
    a.axisLength[1] = 501;
    for (int k = 0; k < 3; ++k) d.planeOrigin[k] = d.planeU[k] = d.planeV[k] = 0;
    d.planeU[0] = 500;
    d.planeV[1] = 500;
    for (auto& row : d.viewMatrix)
        for (double& v : row) v = 0;
    d.viewMatrix[0][0] = 1;
    d.viewMatrix[1][1] = 1;
    d.viewMatrix[3][3] = 1;
    d.screenScale = 1;
    d.screenCentreX = 100;
    d.screenCentreY = 600;
    double x = 250, y = 400;
    plotlib::qqplane3(state(), x, y);
    EXPECT_NEAR(x, 250, 1e-9);
    EXPECT_NEAR(y, 400, 1e-9);
}

TEST_F(AxisPlanes, LevelsAndWarnings) {
    open3d();
    {
        // Right after graf3d there is no plane to close.
        coretest::StdoutCapture out;
        plotlib::grffin();
        EXPECT_TRUE(warned(out.text(), 34, "grffin")) << out.text();
        EXPECT_EQ(state().level, 3);
    }
    plotlib::grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
    {
        // A second grfini finds level 1; the first plane stays.
        coretest::StdoutCapture out;
        plotlib::grfini(-1, -1, 1, 1, -1, 1, 1, 1, 1);
        EXPECT_TRUE(warned(out.text(), 3, "grfini")) << out.text();
        EXPECT_EQ(state().level, 1);
        EXPECT_EQ(d3().planeOrigin[2], -1);
        EXPECT_EQ(d3().planeActive, 1);
    }
    // A 2-D axis system inside the plane need not be closed first.
    plotlib::graf(0, 10, 0, 2, 0, 10, 0, 2);
    EXPECT_EQ(state().level, 2);
    plotlib::grffin();
    EXPECT_EQ(state().level, 3);
    EXPECT_EQ(axis().axisKind, 3);
    EXPECT_EQ(d3().planeActive, 0);
    {
        // Not a 3-D axis system.
        axis().axisKind = 0;
        coretest::StdoutCapture out;
        plotlib::grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
        EXPECT_TRUE(warned(out.text(), 35, "grfini")) << out.text();
        EXPECT_EQ(state().level, 3);
        EXPECT_EQ(d3().planeActive, 0);
    }
}

// Lines drawn in the plane reach the plot file at their projected places.
TEST_F(AxisPlanes, LinesInThePlaneAreProjected) {
    open3d("HPGL");
    const double p1[3] = {-1, -1, -1}, p2[3] = {1, -1, -1}, p3[3] = {1, -1, 1};
    plotlib::grfini(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2]);
    const int x0 = axis().axisOriginX, y0 = axis().axisOriginY;
    const int nx = axis().axisLength[0], ny = axis().axisLength[1];
    plotlib::line(x0, y0, x0 + nx - 1, y0 - ny + 1);
    plotlib::grffin();
    double ax, ay, bx, by;
    expected(p1, ax, ay);
    expected(p3, bx, by);
    close();
    EXPECT_TRUE(has_segment(ax, ay, bx, by));
    // Unmapped it would run from the axis origin up to the right.
    EXPECT_FALSE(has_segment(x0, y0, x0 + nx - 1, y0 - ny + 1));
}

}  // namespace

}  // namespace axis_planes_test
