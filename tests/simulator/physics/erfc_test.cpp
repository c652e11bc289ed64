#include "simulator/physics/erfc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace erfc_test {

namespace {

const double RSQPI = 1.0 / std::sqrt(std::atan2(0.0, -1.0));

double erfc_of(double x) { return sim::ERFC(x, RSQPI); }

// Both branches (series up to |x| = 1, continued fraction beyond) against the
// library function on a dense grid; the series near |x| = 1 loses a few bits
// in 1 - r, the fraction near |x| = 6 in exp(-x*x).
TEST(Erfc, AgreesWithTheReferenceToTheLastFewBits) {
    double worst = 0.0;
    double worst_x = 0.0;
    for (int k = -6 * 1024; k <= 6 * 1024; ++k) {
        const double x = k / 1024.0;
        const double ref = std::erfc(x);
        const double rel = std::fabs(erfc_of(x) - ref) / ref;
        if (rel > worst) {
            worst = rel;
            worst_x = x;
        }
    }
    EXPECT_LT(worst, 5e-15) << "at x = " << worst_x;
}

class ErfcPoints : public ::testing::TestWithParam<double> {};

// Either side of the switch between series and fraction, and points of the
// tails where the term counts are smallest.
TEST_P(ErfcPoints, MatchReference) {
    const double x = GetParam();
    EXPECT_NEAR(erfc_of(x), std::erfc(x), 5e-15 * std::erfc(x)) << "x = " << x;
}

INSTANTIATE_TEST_SUITE_P(Branches, ErfcPoints,
                         ::testing::Values(1.0, -1.0, 1.0000001, -1.0000001, std::nextafter(1.0, 2.0),
                                           std::nextafter(-1.0, -2.0), 0.5, -0.5, 1e-59, 1e-10, 2.5,
                                           -2.5, 6.0, -6.0, -6.03, 9.0, 13.3));

struct Fixed {
    double x;
    double value;
};

class ErfcLimits : public ::testing::TestWithParam<Fixed> {};

TEST_P(ErfcLimits, GiveExactValues) {
    EXPECT_EQ(erfc_of(GetParam().x), GetParam().value) << "x = " << GetParam().x;
}

INSTANTIATE_TEST_SUITE_P(Ends, ErfcLimits,
                         ::testing::Values(Fixed{13.31, 0.0}, Fixed{13.5, 0.0}, Fixed{1e300, 0.0},
                                           Fixed{-6.04, 2.0}, Fixed{-7.0, 2.0}, Fixed{-1e300, 2.0},
                                           Fixed{-6.03, 2.0}, Fixed{0.0, 1.0}, Fixed{1e-60, 1.0},
                                           Fixed{-1e-60, 1.0}, Fixed{1e-200, 1.0}));

TEST(Erfc, JustBelowTheUpperCutOffIsTinyButNotZero) {
    const double v = erfc_of(13.30);
    EXPECT_GT(v, 0.0);
    EXPECT_NEAR(v, 6.368e-79, 0.001e-79);
}

}  // namespace

}  // namespace erfc_test
