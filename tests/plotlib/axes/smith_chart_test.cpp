// Impedance and reflection coefficient of the Smith chart, on impedances and
// on admittances.
#include "plotlib/axes/smith_chart.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "plotlib/gravex.h"
#include "tests/plotlib/axes/axis_fixture.h"

namespace smith_chart_test {

namespace {

class SmithChartTest : public coretest::LibraryTest {
protected:
    void SetUp() override {
        coretest::LibraryTest::SetUp();
        // Level 1 is needed for the conversions. At level 0 the calls warn and write nothing.
        state().level = 1;
    }
};

TEST_F(SmithChartTest, ConversionsBothWays) {
    struct Case {
        int inverted;
        bool toCoefficient;  // getrco, else getico
        // Plain mode uses (z - 1) / (z + 1). Inverted mode uses (1 - z) / (1 + z), so for example
        // z = 3 gives -0.5. At z = -1 the forward result is -1, and the reverse pole gives u =
        // 1e35 with v = 0.
        double a, b, u, v;
    } cases[] = {
        {0, true, 1, 0, 0, 0},
        {0, true, 0, 0, -1, 0},
        {0, true, -1, 0, -1, 0},  // pole of (z - 1) / (z + 1)
        {0, true, 0, 1, 0, 1},
        {0, true, 3, 0, 0.5, 0},
        {0, false, 0, 0, 1, 0},
        {0, false, 1, 0, 1.0e35, 0},  // open circuit
        {0, false, -1, 0, 0, 0},
        {0, false, 0, 1, 0, 1},
        {1, true, 0, 0, 1, 0},     // admittance of a short circuit
        {1, true, 1, 0, 0, 0},
        {1, true, 3, 0, -0.5, 0},  // 1/3
        {1, true, 0, 1, 0, -1},    // 1/i = -i
        {1, false, -1, 0, 1.0e35, 0},
        {1, false, 0.5, 0, 1.0 / 3.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inverted) + (c.toCoefficient ? " rco " : " ico ") +
                     std::to_string(c.a) + " " + std::to_string(c.b));
        state().axis.smithInverted = c.inverted;
        double u = 9, v = 9;
        if (c.toCoefficient) plotlib::getrco(c.a, c.b, u, v);
        else plotlib::getico(c.a, c.b, u, v);
        // The tolerance is relative so that the 1e35 pole value can be compared.
        EXPECT_NEAR(u, c.u, 1e-12 * (1 + std::fabs(c.u)));
        EXPECT_NEAR(v, c.v, 1e-12);
    }
}

// Every impedance in the right half-plane comes back from its coefficient.
TEST_F(SmithChartTest, CoefficientAndImpedanceAreInverse) {
    // A fixed seed makes every run draw the same 200 impedances.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(0.01, 50.0), sign(-1.0, 1.0);
    for (int inverted = 0; inverted < 2; ++inverted) {
        state().axis.smithInverted = inverted;
        for (int i = 0; i < 200; ++i) {
            // The resistance is positive and the reactance may take either sign, which keeps the
            // coefficient within the unit circle.
            const double r = value(random), x = value(random) * sign(random);
            double gr, gi, r2, x2;
            plotlib::getrco(r, x, gr, gi);
            EXPECT_LE(gr * gr + gi * gi, 1.0);
            plotlib::getico(gr, gi, r2, x2);
            EXPECT_NEAR(r2, r, 1e-8 * (1 + r));
            EXPECT_NEAR(x2, x, 1e-8 * (1 + std::fabs(x)));
        }
    }
}

TEST_F(SmithChartTest, OutsideALevelNothingIsWritten) {
    state().level = 0;
    coretest::StdoutCapture out;
    double u = 9, v = 8;
    plotlib::getrco(1, 0, u, v);
    plotlib::getico(0, 0, u, v);
    EXPECT_EQ(u, 9);
    EXPECT_EQ(v, 8);
    // Each of the two calls prints warning 3.
    EXPECT_EQ(axestest::warnings(out.text()), (std::vector<int>{3, 3}));
}

}  // namespace

}  // namespace smith_chart_test
