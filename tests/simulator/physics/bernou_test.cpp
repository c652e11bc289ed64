#include "simulator/physics/bernou.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulator/ground/cb.h"
#include "tests/support/sim_state.h"

namespace bernou_test {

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

// The array form: the limit forms and the series give exactly BERNOU's
// values, the closed form within a few units in the last place (its
// exponentials come from the array exponential); every element of blocks of
// any length is computed, also across the block boundary.
TEST_F(Bernoulli, ArrayFormMatchesTheScalarForm) {
    std::vector<double> x;
    for (double v : {-60.0, -47.0000001, -47.0, -30.0, -1.0, -1e-4, -9.9e-5, -1e-12, 0.0, 1e-12, 9.9e-5, 1e-4,
                     0.5, 1.0, 20.0, 47.0, 47.0000001, 300.0})
        x.push_back(v);
    for (int k = 0; x.size() < 600; ++k) x.push_back(40.0 * std::sin(0.37 * k));  // past one block of 256
    for (int n : {0, 1, 5, static_cast<int>(x.size())}) {
        std::vector<double> b(n + 1, -7.0), bm(n + 1), db(n + 1), dbm(n + 1);
        sim::BERNOU_ARRAY(x.data(), b.data(), bm.data(), db.data(), dbm.data(), n, CB.C47, CB.EM4);
        EXPECT_EQ(b[n], -7.0) << "nothing past n";
        for (int i = 0; i < n; ++i) {
            const Pair r = bernou(x[i]);
            const bool closed = std::fabs(x[i]) <= 47.0 && std::fabs(x[i]) >= 1e-4;
            // The derivatives hold 1 - BM and e^x - BM, which lose digits to
            // cancellation near the series bound: their scale is 1/|x|.
            auto same = [&](double got, double want, double scale, const char* what) {
                if (closed)
                    EXPECT_NEAR(got, want, 4e-16 * (std::fabs(want) + scale)) << what << " x=" << x[i];
                else
                    EXPECT_EQ(got, want) << what << " x=" << x[i];
            };
            const double cancel = closed ? 1.0 / std::fabs(x[i]) : 0.0;
            same(b[i], r.b, 0.0, "B");
            same(bm[i], r.bm, 0.0, "BM");
            same(db[i], r.db, cancel, "DB");
            same(dbm[i], r.dbm, cancel, "DBM");
        }
    }
}

}  // namespace

}  // namespace bernou_test
