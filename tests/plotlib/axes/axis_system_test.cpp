// Reflection coefficient, clipping window of the plotting area, 3-D plane.
#include "plotlib/axes/axis_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plotlib/gravex.h"
#include "tests/plotlib/core/library_fixture.h"

namespace {

class AxisTest : public coretest::LibraryTest {
protected:
    void SetUp() override {
        coretest::LibraryTest::SetUp();
        state().level = 1;
        state().pageWidthDev = 2969;
        state().pageHeightDev = 2099;
    }
};

TEST_F(AxisTest, ReflectionCoefficient) {
    struct Case {
        int admittance;
        double x, y, u, v;
    } cases[] = {
        {0, 1, 0, 0, 0},
        {0, 0, 0, -1, 0},
        {0, 0, 1, 0, 1},
        {0, 3, 0, 0.5, 0},
        {0, -1, 0, -1, 0},       // (x + 1)^2 + y^2 = 0
        {0, -1, 1e-20, -1, 0},   // below 1e-35
        {1, 0, 0, 1, 0},         // admittance of z = 0
        {1, 1, 0, 0, 0},
        {1, 3, 0, -0.5, 0},      // 1/z = 1/3
        {1, 0, 1, 0, -1},        // 1/i = -i
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 100 + c.y * 10 + c.admittance);
        state().axis.admittance = c.admittance;
        double u = 9, v = 9;
        plotlib::getrco(c.x, c.y, u, v);
        EXPECT_NEAR(u, c.u, 1e-12);
        EXPECT_NEAR(v, c.v, 1e-12);
    }
    state().level = 0;
    coretest::StdoutCapture out;
    double u = 9, v = 9;
    plotlib::getrco(1, 0, u, v);
    EXPECT_EQ(u, 9);
    EXPECT_NE(out.text().find("Warning 3"), std::string::npos);
}

TEST_F(AxisTest, CartesianDefaults) {
    plotlib::qqaxsdef(state());
    const plotlib::LibraryState::AxisSystem& a = state().axis;
    EXPECT_EQ(a.axisKind, 0);
    EXPECT_EQ(a.projectionCode, 0);
    EXPECT_EQ(a.scaleX, 1.0);
    EXPECT_EQ(a.scaleY, 1.0);
    EXPECT_EQ(a.originY, 2099);
    EXPECT_EQ(a.planeDefined, 0);
}

TEST_F(AxisTest, ClippingWindowOfThePlottingAreaAndBack) {
    plotlib::qqaxsdef(state());
    state().clipXMin = 0;
    state().clipYMin = 0;
    state().clipXMax = 2969;
    state().clipYMax = 2099;
    state().axisPosX = 300;
    state().axisPosY = 1800;
    state().axisLengthX = 2000;
    state().axisLengthY = 1500;
    plotlib::qqclpwin(state(), 0);
    EXPECT_EQ(state().clipXMin, 300);
    EXPECT_EQ(state().clipYMin, 301);
    EXPECT_EQ(state().clipXMax, 2299);
    EXPECT_EQ(state().clipYMax, 1800);
    plotlib::qqclpwin(state(), 1);
    EXPECT_EQ(state().clipXMax, 2969);
    EXPECT_EQ(state().clipYMax, 2099);
    state().axis.axisKind = 1;
    state().axis.polarCentreX = 1000;
    state().axis.polarCentreY = 900;
    plotlib::qqclpwin(state(), 0);
    EXPECT_EQ(state().circleClip, 1);
    EXPECT_EQ(state().clipCentreX, 1000);
    plotlib::qqclpwin(state(), 1);
    EXPECT_EQ(state().circleClip, 0);
}

TEST_F(AxisTest, PlaneOnlyInsideA3DAxisSystem) {
    {
        coretest::StdoutCapture out;
        plotlib::grfini(state(), 0, 0, 0, 1, 0, 0, 1, 1, 0);
        EXPECT_NE(out.text().find("Warning 35"), std::string::npos);
    }
    EXPECT_EQ(state().planeProjection, 0);
    state().level = 3;
    plotlib::grfini(state(), 0, 0, 0, 1, 0, 0, 1, 1, 0);
    EXPECT_EQ(state().planeProjection, 1);
    EXPECT_EQ(state().level, 1);
    EXPECT_EQ(state().axis.planeU[0], 1);
    EXPECT_EQ(state().axis.planeV[1], 1);
    plotlib::grffin(state());
    EXPECT_EQ(state().planeProjection, 0);
    EXPECT_EQ(state().level, 3);
}

}  // namespace
