// Tick choice and number texts shared by the viewers.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewer_common/number_texts.h"

namespace number_texts_test {

namespace {

// Gathers every output of one AXSCAL call, keeping the ticks and texts 1-based through count as
// plain vectors.
struct Scaled {
    std::int32_t count = 0, exponent = 0;
    double step = 0.0, low = 0.0, high = 0.0;
    std::vector<double> ticks;
    std::vector<std::string> texts;
};

// AXSCAL writes the bounds back in units of the decade 10^exponent, so low and high are recorded
// after the call.
Scaled scale(double low, double high) {
    Scaled s;
    viewer::TickValues ticks{};
    viewer::TickTexts texts;
    viewer::AXSCAL(low, high, ticks, texts, s.count, s.exponent, s.step);
    s.low = low;
    s.high = high;
    for (int j = 1; j <= s.count; ++j) {
        s.ticks.push_back(ticks(j));
        s.texts.push_back(texts(j).str());
    }
    return s;
}

struct AxisCase {
    double low, high;
    std::int32_t exponent;
    double step;
    std::vector<double> ticks;        // in units of the range
    std::vector<std::string> texts;   // all of them, or empty when not checked
};

// Ticks lie inside the range: 0.2..0.5 keeps only 0.2 and 0.4, and 0.002..3 drops 0. A high such
// as 2.996, just short of a step, still gets the tick 3.0.
TEST(Axscal, ChoosesDecadeStepAndTicks) {
    // Fractional steps give six-column one-decimal texts such as "   0.2", while a step of 1 gives
    // signed integer texts such as "+0    " counted in the decade, for example -150..600 at
    // exponent 2.
    const AxisCase cases[] = {
        {0.0, 1.0, 0, 0.2, {0, 0.2, 0.4, 0.6, 0.8, 1.0}, {"   0.0", "   0.2", "   0.4", "   0.6", "   0.8", "   1.0"}},
        {0.2, 0.5, 0, 0.2, {0.2, 0.4}, {"   0.2", "   0.4"}},
        {0.0, 0.01, -3, 1.0, {0, 0.001, 0.002, 0.003, 0.004, 0.005, 0.006, 0.007, 0.008, 0.009, 0.010},
         {"+0    ", "+1    ", "+2    ", "+3    ", "+4    ", "+5    ", "+6    ", "+7    ", "+8    ", "+9    ", "+10   "}},
        {0.0, 2.996, 0, 0.5, {0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0}, {}},
        {0.002, 3.0, 0, 0.5, {0.5, 1.0, 1.5, 2.0, 2.5, 3.0}, {}},
        {0.0, 3.3e-6, -6, 0.5, {0, 0.5e-6, 1e-6, 1.5e-6, 2e-6, 2.5e-6, 3e-6},
         {"   0.0", "   0.5", "   1.0", "   1.5", "   2.0", "   2.5", "   3.0"}},
        {-150.0, 600.0, 2, 1.0, {-100, 0, 100, 200, 300, 400, 500, 600},
         {"-1    ", "+0    ", "+1    ", "+2    ", "+3    ", "+4    ", "+5    ", "+6    "}},
        {0.0, 1.5, 0, 0.2, {0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4}, {}},
        {0.0, 1.5e-5, -5, 0.2, {0, 0.2e-5, 0.4e-5, 0.6e-5, 0.8e-5, 1.0e-5, 1.2e-5, 1.4e-5}, {}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
        const Scaled s = scale(c.low, c.high);
        EXPECT_EQ(s.exponent, c.exponent);
        EXPECT_DOUBLE_EQ(s.step, c.step);
        ASSERT_EQ(s.ticks.size(), c.ticks.size());
        // The tolerance scales with the upper bound, so ranges near 1e-6 and near 600 are checked
        // alike.
        for (std::size_t j = 0; j < c.ticks.size(); ++j) EXPECT_NEAR(s.ticks[j], c.ticks[j], 1e-9 * std::fabs(c.high));
        if (!c.texts.empty()) {
            EXPECT_EQ(s.texts, c.texts);
        }
        // The bounds come back in units of the decade.
        EXPECT_NEAR(s.low, c.low / std::pow(10.0, c.exponent), 1e-12);
        EXPECT_NEAR(s.high, c.high / std::pow(10.0, c.exponent), 1e-12);
    }
}

// Equal bounds widen to v -+ 0.1|v|, for example 5 to 4.5..5.5 and -200 to -220..-180, while 0
// widens to -1..1. A reversed pair is widened around its lower argument only: 3, 1 gives 2.7..3.3.
TEST(Axscal, EmptyOrReversedSpanIsWidenedAroundTheLowerBound) {
    struct Case {
        double low, high, lo_expected, hi_expected;
    };
    const Case cases[] = {{5.0, 5.0, 4.5, 5.5}, {0.0, 0.0, -1.0, 1.0}, {-200.0, -200.0, -220.0, -180.0},
                          {3.0, 1.0, 2.7, 3.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        const Scaled s = scale(c.low, c.high);
        ASSERT_GE(s.count, 1);
        // Multiplies the decade back in, since the bounds are returned in decade units.
        const double f = std::pow(10.0, s.exponent);
        EXPECT_NEAR(s.low * f, c.lo_expected, 1e-9);
        EXPECT_NEAR(s.high * f, c.hi_expected, 1e-9);
        for (double t : s.ticks) {
            EXPECT_TRUE(std::isfinite(t));
            EXPECT_GE(t, c.lo_expected - 1e-9);
        }
    }
}

TEST(Axscal, BoundsWithoutAFiniteSpanGiveNoTicks) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    // The last pair is finite, but its span 3.4e308 overflows a double, so it is handled like the
    // NaN and infinite bounds.
    const double cases[][2] = {{nan, 1.0}, {0.0, nan}, {-inf, inf}, {-1.7e308, 1.7e308}};
    for (const auto& c : cases) {
        const Scaled s = scale(c[0], c[1]);
        // Without a finite span, AXSCAL gives no ticks, exponent 0 and step 1.
        EXPECT_EQ(s.count, 0);
        EXPECT_EQ(s.exponent, 0);
        EXPECT_DOUBLE_EQ(s.step, 1.0);
    }
}

TEST(NumberTexts, FixedWidthForms) {
    struct R {
        double x;
        const char* text;
    };
    // The ten-column E form gives negatives one mantissa digit fewer, so -0.5 becomes "-5.000E-01"
    // but 0.5 becomes "5.0000E-01".
    const R r[] = {{-0.5, "-5.000E-01"}, {0.5, "5.0000E-01"}, {-2.0, "-2.000E+00"}, {2.0, "2.0000E+00"},
                   {0.0, "0.0000E+00"}, {1.5e-5, "1.5000E-05"}, {-1.0e-15, "-1.000E-15"}};
    for (const R& c : r) {
        platform::FText<10> t;
        viewer::RTOTXT(c.x, t);
        EXPECT_EQ(t.str(), c.text) << c.x;
    }
    // The six-column fixed form rounds to one decimal (0.04 gives "   0.0") and fills the field
    // with stars when the value does not fit.
    const R f[] = {{0.5, "   0.5"}, {-1.5, "  -1.5"}, {1.4, "   1.4"}, {0.04, "   0.0"}, {1234.5, "1234.5"},
                   {12345.0, "******"}, {-99999.0, "******"}};
    for (const R& c : f) {
        platform::FText<6> t;
        viewer::FTOTXT(c.x, t);
        EXPECT_EQ(t.str(), c.text) << c.x;
    }
    struct I {
        std::int32_t i;
        const char* text;
    };
    // The integer form always carries a sign, is left-aligned in six columns and holds at most
    // five digits; the minimum int32 is written as -2147483647 - 1 so that the literal itself does
    // not overflow.
    const I in[] = {{0, "+0    "},     {-7, "-7    "},     {-12, "-12   "}, {12345, "+12345"},
                    {99999, "+99999"}, {100000, "+*****"}, {-2147483647 - 1, "-*****"}};
    for (const I& c : in) {
        platform::FText<6> t;
        viewer::ITOTXT(c.i, t);
        EXPECT_EQ(t.str(), c.text) << c.i;
    }
}

}  // namespace

}  // namespace number_texts_test
