/*
 * Tests the cubic solver CUBEQ on tabulated equations c0 + c1·x + c2·x² + c3·x³ = 0, covering
 * cubics, quadratics, linear and degenerate inputs. Each case checks the returned case flag and
 * all six real and imaginary root parts. Further tests check the printed report when the print
 * switch is on, and that nothing is printed when it is off.
 */
#include "simulator/transient/cubeq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "simulator/ground/cb.h"
#include "tests/support/sim_state.h"
#include "tests/support/temp_drive.h"

namespace cubeq_test {

namespace {

using sim::CB;

struct Roots {
    // Values of 9 and 99 that no case expects, so an output CUBEQ never writes makes the check
    // fail.
    double x1 = 9, y1 = 9, x2 = 9, y2 = 9, x3 = 9, y3 = 9;
    int flag = 99;
};

// Passes the coefficients of c0 + c1·x + c2·x² + c3·x³, plus the simulator's screen unit and
// constants; print = 0 keeps it silent.
Roots solve(double c0, double c1, double c2, double c3, int print = 0) {
    Roots r;
    sim::CUBEQ(c0, c1, c2, c3, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.flag, CB.IUSCR, print, CB.ZERO, CB.HALF,
               CB.TINY);
    return r;
}

class TransientCubeq : public ::testing::Test {
protected:
    void SetUp() override { testsupport::fresh_simulator_state(); }
};

struct CubeqCase {
    const char* name;
    double c0, c1, c2, c3;
    int flag;
    double x1, y1, x2, y2, x3, y3;
};

class TransientCubeqCases : public TransientCubeq, public ::testing::WithParamInterface<CubeqCase> {};

TEST_P(TransientCubeqCases, RootsAndCase) {
    const CubeqCase k = GetParam();
    const Roots r = solve(k.c0, k.c1, k.c2, k.c3);
    EXPECT_EQ(r.flag, k.flag);
    // The bound scales with 1 + |expected|, a relative tolerance for large roots that falls back
    // to an absolute one near zero.
    const double tol = 4e-15;
    EXPECT_NEAR(r.x1, k.x1, tol * (1 + std::fabs(k.x1)));
    EXPECT_NEAR(r.y1, k.y1, tol * (1 + std::fabs(k.y1)));
    EXPECT_NEAR(r.x2, k.x2, tol * (1 + std::fabs(k.x2)));
    EXPECT_NEAR(r.y2, k.y2, tol * (1 + std::fabs(k.y2)));
    EXPECT_NEAR(r.x3, k.x3, tol * (1 + std::fabs(k.x3)));
    EXPECT_NEAR(r.y3, k.y3, tol * (1 + std::fabs(k.y3)));
}

const double S075 = std::sqrt(0.75);

INSTANTIATE_TEST_SUITE_P(
    , TransientCubeqCases,
    ::testing::Values(
        CubeqCase{"ThreeRealRoots", -6, 11, -6, 1, 30, 3, 0, 2, 0, 1, 0},
        // scaled cubic with three real roots of both signs: 2(x+4)(x-0.5)(x-7)
        CubeqCase{"ThreeRealScaled", 28, -53, -7, 2, 30, 7, 0, 0.5, 0, -4, 0},
        CubeqCase{"OneRealRootAndPair", -1, 0, 0, 1, 31, 1, 0, -0.5, S075, -0.5, -S075},
        // (x - 2)(x**2 + 2x + 5): roots 2, -1 +- 2j
        CubeqCase{"PairWithNegativeRealPart", -10, 1, 0, 1, 31, 2, 0, -1, 2, -1, -2},
        CubeqCase{"DoubleRoot", 2, -3, 0, 1, 32, -2, 0, 1, 0, 1, 0},
        CubeqCase{"QuadraticComplex", 5, -2, 1, 0, 21, 1, 2, 1, -2, 0, 0},
        CubeqCase{"QuadraticReal", -3, -2, 1, 0, 20, 3, 0, -1, 0, 0, 0},
        CubeqCase{"QuadraticDoubleRoot", 1, -2, 1, 0, 20, 1, 0, 1, 0, 0, 0},
        CubeqCase{"Linear", 3, 2, 0, 0, 1, -1.5, 0, 0, 0, 0, 0},
        CubeqCase{"NoCoefficients", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        CubeqCase{"OnlyConstant", 4, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0},
        // |R| = 2e38 / 2 is above its limit
        CubeqCase{"HugeR", 2e38, 0, 0, 1, -2, 0, 0, 0, 0, 0, 0},
        // |Q| = 1e26 / 3 is above its limit
        CubeqCase{"HugeQ", 0, 1e26, 0, 1, -2, 0, 0, 0, 0, 0, 0},
        // coefficients of exactly EPSMIN count: linear 1e-300 x + 2e-300 = 0
        CubeqCase{"CoefficientAtEpsmin", 2e-300, 1e-300, 5e-301, 0, 1, -2, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransientCubeq, PrintsInputAndRootsWithTheirSigns) {
    testsupport::ConsoleCapture console;
    solve(-1, 0, 0, 1, 1);
    EXPECT_EQ(console.output(),
              "  Input data:\n"
              " C0 = -1.0000000E+00\n"
              " C1 =  0.0000000E+00\n"
              " C2 =  0.0000000E+00\n"
              " C3 =  1.0000000E+00\n"
              " Output data:  FLAG=31\n"
              " X1 =  1.0000000E+00 +J* 0.0000000E+00\n"
              " X2 = -5.0000000E-01 +J* 8.6602540E-01\n"
              " X3 = -5.0000000E-01 -J* 8.6602540E-01\n");
}

// For each failure case, everything after the C3 input line must be just that case's message.
TEST_F(TransientCubeq, FailureCasesPrintOnlyTheirMessage) {
    struct {
        double c0, c1, c2, c3;
        const char* text;
    } cases[] = {{0, 0, 0, 0, " All coefficients are smaller as EPSMIN"},
                 {1, 0, 0, 0, " No solution for equation"},
                 {2e38, 0, 0, 1, " Values of the input data C0-C3 to big"}};
    for (const auto& k : cases) {
        testsupport::ConsoleCapture console;
        solve(k.c0, k.c1, k.c2, k.c3, 1);
        const std::string out = console.output();
        // Starts at the C3 line; the text after its newline is the output part.
        const auto tail = out.substr(out.find("C3 = "));
        EXPECT_EQ(tail.substr(tail.find('\n') + 1), std::string(" ") + k.text + "\n") << out;
    }
}

TEST_F(TransientCubeq, WritesNothingWithoutThePrintSwitch) {
    testsupport::ConsoleCapture console;
    solve(-6, 11, -6, 1);
    solve(0, 0, 0, 0);
    solve(2e38, 0, 0, 1);
    EXPECT_EQ(console.output(), "");
}

}  // namespace

}  // namespace cubeq_test
