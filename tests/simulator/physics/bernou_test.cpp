#include "simulator/physics/bernou.h"

#include <gtest/gtest.h>

#include <cmath>

#include "simulator/cb.h"
#include "simulator/control/devsim.h"
#include "tests/support/sim_state.h"

namespace {

using sim::CB;

struct Pair {
    double b, bm, db, dbm;
};

// BERNOU with the constants every caller passes.
Pair bernou(double x) {
    Pair r{};
    sim::BERNOU(x, r.b, r.bm, r.db, r.dbm, CB.ZERO, CB.HALF, CB.ONE, CB.TWO, CB.THREE, CB.SIX, CB.EIGHT, CB.C24,
                CB.C47, CB.EM4);
    return r;
}

class Bernoulli : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::fresh_simulator_state();
    }
};

TEST_F(Bernoulli, ZeroAndOne) {
    const Pair z = bernou(0.0);
    EXPECT_EQ(z.b, 1.0);
    EXPECT_EQ(z.bm, 1.0);
    EXPECT_EQ(z.db, -0.5);
    EXPECT_EQ(z.dbm, 0.5);

    const Pair one = bernou(1.0);
    const double e = std::exp(1.0);
    EXPECT_NEAR(one.b, 0.5819767068693265, 1e-16);
    EXPECT_NEAR(one.bm, 1.5819767068693265, 2e-16);
    EXPECT_NEAR(one.db, (1.0 - e / (e - 1.0)) / (e - 1.0), 1e-15);  // -0.3386...
    EXPECT_NEAR(one.dbm, (e - e / (e - 1.0)) / (e - 1.0), 1e-15);   // 0.6613...
}

TEST_F(Bernoulli, LimitFormsBeyondTheBound) {
    const Pair lo = bernou(-48.0);
    EXPECT_EQ(lo.b, 48.0);
    EXPECT_EQ(lo.bm, 0.0);
    EXPECT_EQ(lo.db, -1.0);
    EXPECT_EQ(lo.dbm, 0.0);
    const Pair hi = bernou(48.0);
    EXPECT_EQ(hi.b, 0.0);
    EXPECT_EQ(hi.bm, 48.0);
    EXPECT_EQ(hi.db, 0.0);
    EXPECT_EQ(hi.dbm, 1.0);
    const Pair just = bernou(47.000001);
    EXPECT_EQ(just.b, 0.0);
    EXPECT_EQ(just.bm, 47.000001);
    for (double x : {1e300, -1e300, 700.0, -700.0}) {
        const Pair p = bernou(x);
        EXPECT_TRUE(std::isfinite(p.b) && std::isfinite(p.bm) && std::isfinite(p.db) && std::isfinite(p.dbm)) << x;
    }
}

TEST_F(Bernoulli, TheBoundsBelongToTheExactForms) {
    const Pair at47 = bernou(47.0);
    EXPECT_NEAR(at47.b, 47.0 * std::exp(-47.0), 1e-30);
    EXPECT_NEAR(at47.bm, 47.0, 1e-12);
    // At 1e-4 exact and series forms agree to rounding: the branch change is
    // seamless.
    const double x = 1e-4;
    const Pair exact = bernou(x);
    const Pair series = bernou(0.99999999999e-4);
    EXPECT_NEAR(exact.b, series.b, 1e-15);
    EXPECT_NEAR(exact.bm, series.bm, 1e-15);
    EXPECT_NEAR(exact.db, series.db, 1e-12);
    EXPECT_NEAR(exact.dbm, series.dbm, 1e-12);
}

TEST_F(Bernoulli, PairAndDerivativesHoldOverTheRange) {
    for (double x : {-46.5, -20.0, -3.0, -0.5, -2e-4, -5e-5, 1e-6, 5e-5, 2e-4, 0.3, 2.0, 10.0, 46.9}) {
        const Pair p = bernou(x);
        EXPECT_NEAR(p.bm - p.b, x, 1e-12 * (1.0 + std::fabs(x))) << x;
        const double h = 1e-6 * std::max(1.0, std::fabs(x));
        const Pair up = bernou(x + h), down = bernou(x - h);
        EXPECT_NEAR(p.db, (up.b - down.b) / (2 * h), 1e-6) << x;
        EXPECT_NEAR(p.dbm, (up.bm - down.bm) / (2 * h), 1e-6) << x;
        EXPECT_NEAR(p.b, x == 0 ? 1.0 : x / std::expm1(x), 1e-14 * (1.0 + std::fabs(x))) << x;
    }
}

}  // namespace
