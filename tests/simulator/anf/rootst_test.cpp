#include "simulator/physics/rootst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rootst_test {

namespace {

// The constants every caller passes.
constexpr double FRMIN = 0.1, FPUSH = 0.5, COEF = 1.0, FEXT = 10.0;

double step(double x, double g, int call) {
    sim::ROOTST(x, g, call, FRMIN, FPUSH, COEF, FEXT);
    return x;
}

TEST(Rootst, FirstCallSubstitutes) {
    EXPECT_EQ(step(3.0, 7.5, 1), 7.5);
    EXPECT_EQ(step(3.0, -2.0, 0), -2.0);  // any count up to 1 starts a search
}

TEST(Rootst, LinearFunctionSolvedAtSecondCall) {
    // G(x) = 0.5 x + 2 has the fixed point 4; from x = 0 substitution gives 2,
    // and the secant through (0, 2) and (2, 3) meets x = G(x) at 4.
    auto g = [](double x) { return 0.5 * x + 2.0; };
    double x = 0.0;
    x = step(x, g(x), 1);
    EXPECT_DOUBLE_EQ(x, 2.0);
    x = step(x, g(x), 2);
    EXPECT_DOUBLE_EQ(x, 4.0);
    // The fixed point lies outside the bracket [0, 2]: the bracket grows to it
    // and the secant through the new pair still yields the same point.
    x = step(x, g(x), 3);
    EXPECT_DOUBLE_EQ(x, 4.0);
}

TEST(Rootst, BracketIsKeptBetweenCalls) {
    // G(x) = 10 - x: fixed point 5. Start with a bracket [0, 10] by hand.
    auto g = [](double x) { return 10.0 - x; };
    double x = step(0.0, g(0.0), 1);  // XLO = 0, next 10
    EXPECT_EQ(x, 10.0);
    x = step(x, g(x), 2);  // XHI = 10: the secant of a linear G is exact
    EXPECT_DOUBLE_EQ(x, 5.0);
    // An interior point with a positive residual replaces the lower end; the
    // secant through it and the kept upper end (10, 0) is still exact.
    x = step(2.0, g(2.0), 3);
    EXPECT_DOUBLE_EQ(x, 5.0);
    // One with a negative residual replaces the upper end; the lower end (2, 8)
    // is kept.
    x = step(9.0, g(9.0), 4);
    EXPECT_DOUBLE_EQ(x, 5.0);
}

TEST(Rootst, SecondCallAtTheSameAbscissaReturnsIt) {
    double x = step(1.5, 4.0, 1);
    EXPECT_EQ(x, 4.0);
    EXPECT_EQ(step(1.5, 3.0, 2), 1.5);
}

TEST(Rootst, PlainStepLeavesTheBracketByAtMostFextWidths) {
    // Nearly parallel secant: G(x) = 0.999 x + 1 has its fixed point at 1000.
    auto g = [](double x) { return 0.999 * x + 1.0; };
    double x = step(0.0, g(0.0), 1);
    x = step(x, g(x), 2);  // bracket [0, 1]: at most 1 + 10 * 1
    EXPECT_DOUBLE_EQ(x, 11.0);
    // Decreasing the other way.
    auto h = [](double x) { return 0.999 * x - 1.0; };
    x = step(0.0, h(0.0), 1);
    x = step(x, h(x), 2);  // bracket [-1, 0]: at least -1 - 10
    EXPECT_DOUBLE_EQ(x, -11.0);
}

TEST(Rootst, EveryOtherInteriorStepPushesAwayFromANearEnd) {
    // G chosen so that the secant always lands close to the lower end.
    // Bracket [0, 10] with residual +1 at 0 and -99 at 10: root of the secant
    // at 0.1, which is within 0.1 * 10 of the lower end.
    double x = step(0.0, 1.0, 1);
    x = step(10.0, -89.0, 2);  // slope (-89 - 1)/10 = -9: XS = 1/(1 + 9) = 0.1
    EXPECT_NEAR(x, 0.1, 1e-12);
    // First interior step: pushed by FPUSH times its distance to the end.
    x = step(5.0, -49.0, 3);  // replaces the upper end: (0,1),(5,-49), XS = 1/11
    EXPECT_NEAR(x, 1.0 / 11.0 * 1.5, 1e-12);
    // Second interior step: returned as it is.
    x = step(4.0, -39.0, 4);  // (0,1),(4,-39): XS = 1/11 again
    EXPECT_NEAR(x, 1.0 / 11.0, 1e-12);
    // Third: pushed again.
    x = step(3.0, -29.0, 5);
    EXPECT_NEAR(x, 1.0 / 11.0 * 1.5, 1e-12);
}

TEST(Rootst, ParallelSecantGivesAFinitePoint) {
    // G(x) = x + 1 has no fixed point; the secant of every pair is parallel
    // to x. The plain step falls back to the lower limit, the interior step
    // must still give a finite point inside the bracket.
    double x = step(0.0, 1.0, 1);
    x = step(x, 2.0, 2);
    EXPECT_TRUE(std::isfinite(x));
    x = step(0.5, 1.5, 3);  // interior, same residual sign as the lower end
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_GE(x, 0.5);
    EXPECT_LE(x, 1.0);
}

}  // namespace

}  // namespace rootst_test
