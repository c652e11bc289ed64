// Ticks and label texts of the live plot's axes: the decade, step and ticks
// of AXSCAL, the range texts of RTOTXT and the exponent texts of ITOTXT.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/units.h"
#include "simulator/results/live_plot.h"

namespace live_plot_labels_test {

namespace {

// One expected AXSCAL result: the decade n, the step, the two ends divided by 10^n, the ticks in
// the original units, and their six-character texts.
struct AxisCase {
    double a, b;
    int n;
    double step;
    double a_after, b_after;
    std::vector<double> ticks;
    std::vector<std::string> texts;
};

// For example, -150..100 spans 250, which gives decade 2 and step 0.5. The ends become -1.5 and
// 1.0, ticks fall every 0.5 × 100 = 50 units, and that makes six ticks. Steps of 0.2 or 0.5 give
// right-justified texts with one decimal. A step of 1.0 gives the signed, left-justified integer
// texts that ITOTXT makes.
TEST(LivePlotAxis, TicksStepsAndTexts) {
    const AxisCase cases[] = {
        {-150, 100, 2, 0.5, -1.5, 1.0, {-150, -100, -50, 0, 50, 100},
         {"  -1.5", "  -1.0", "  -0.5", "   0.0", "   0.5", "   1.0"}},
        {-1500, 1010, 3, 0.5, -1.5, 1.01, {-1500, -1000, -500, 0, 500, 1000},
         {"  -1.5", "  -1.0", "  -0.5", "   0.0", "   0.5", "   1.0"}},
        {0, 2.25e5, 5, 0.5, 0.0, 2.25, {0, 0.5e5, 1.0e5, 1.5e5, 2.0e5},
         {"   0.0", "   0.5", "   1.0", "   1.5", "   2.0"}},
        {0, 1.5e-6, -6, 0.2, 0.0, 1.5, {0, 0.2e-6, 0.4e-6, 0.6e-6, 0.8e-6, 1.0e-6, 1.2e-6, 1.4e-6},
         {"   0.0", "   0.2", "   0.4", "   0.6", "   0.8", "   1.0", "   1.2", "   1.4"}},
        // The tick 1.0 lies a thousandth above the end, within a hundredth of a step.
        {0, 0.999, 0, 0.2, 0.0, 0.999, {0, 0.2, 0.4, 0.6, 0.8, 1.0},
         {"   0.0", "   0.2", "   0.4", "   0.6", "   0.8", "   1.0"}},
        {0, 6.0e-6, -6, 1.0, 0.0, 6.0, {0, 1e-6, 2e-6, 3e-6, 4e-6, 5e-6, 6e-6},
         {"+0    ", "+1    ", "+2    ", "+3    ", "+4    ", "+5    ", "+6    "}},
        // A logarithm of exactly -1 gives the decade -2: eleven ticks.
        {0.0, 0.1, -2, 1.0, 0.0, 10.0, {0, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.10},
         {"+0    ", "+1    ", "+2    ", "+3    ", "+4    ", "+5    ", "+6    ", "+7    ", "+8    ", "+9    ",
          "+10   "}},
        // Integer labels: sign and digits, left-justified.
        {-2.0e3, 3.0e3, 3, 1.0, -2.0, 3.0, {-2000, -1000, 0, 1000, 2000, 3000},
         {"-2    ", "-1    ", "+0    ", "+1    ", "+2    ", "+3    "}},
        {-2, 3, 0, 1.0, -2.0, 3.0, {-2, -1, 0, 1, 2, 3}, {"-2    ", "-1    ", "+0    ", "+1    ", "+2    ", "+3    "}},
        // No multiple of 0.2 between 0.41 and 0.56.
        {0.41, 0.56, 0, 0.2, 0.41, 0.56, {}, {}},
        // Spans 0.05, 0.5 and 250 give the decades -2, 0 and 2.
        {1.0, 1.05, -2, 1.0, 100.0, 105.0, {1.00, 1.01, 1.02, 1.03, 1.04, 1.05},
         {"+100  ", "+101  ", "+102  ", "+103  ", "+104  ", "+105  "}},
        {0.0, 0.5, 0, 0.2, 0.0, 0.5, {0.0, 0.2, 0.4}, {"   0.0", "   0.2", "   0.4"}},
        {0.0, 250.0, 2, 0.5, 0.0, 2.5, {0, 50, 100, 150, 200, 250},
         {"   0.0", "   0.5", "   1.0", "   1.5", "   2.0", "   2.5"}},
        // A fractional label too wide for six characters: six asterisks.
        {10000.0, 10000.5, 0, 0.2, 10000.0, 10000.5, {10000.0, 10000.2, 10000.4},
         {"******", "******", "******"}},
        // An integer label of six digits: the sign and five asterisks.
        {99998.0, 100001.0, 0, 0.5, 99998.0, 100001.0,
         {99998.0, 99998.5, 99999.0, 99999.5, 100000.0, 100000.5, 100001.0},
         {"******", "******", "******", "******", "******", "******", "******"}},
        {99999.0, 100004.0, 0, 1.0, 99999.0, 100004.0, {99999, 100000, 100001, 100002, 100003, 100004},
         {"+99999", "+*****", "+*****", "+*****", "+*****", "+*****"}},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " .. " + std::to_string(c.b));
        double a = c.a, b = c.b;
        sim::TickValues ticks{};
        sim::TickTexts texts;
        // count and n start at values AXSCAL never returns, so a call that leaves them unset
        // fails.
        int count = -1, n = -99;
        double step = 0;
        sim::AXSCAL(a, b, ticks, texts, count, n, step);
        EXPECT_EQ(n, c.n);
        // Steps are compared exactly, since the expected steps are only 0.2, 0.5 or 1.0.
        EXPECT_EQ(step, c.step);
        // The absolute part, 1e-15, keeps the tolerance above zero when an end is 0.
        EXPECT_NEAR(a, c.a_after, 1e-12 * std::fabs(c.a_after) + 1e-15);
        EXPECT_NEAR(b, c.b_after, 1e-12 * std::fabs(c.b_after) + 1e-15);
        ASSERT_EQ(count, static_cast<int>(c.ticks.size()));
        // Ticks and texts are indexed from 1 up to count.
        for (int j = 1; j <= count; ++j) {
            EXPECT_NEAR(ticks(j), c.ticks[j - 1], 1e-9 * std::fabs(c.ticks[j - 1]) + 1e-18) << j;
            EXPECT_EQ(texts(j).str(), c.texts[j - 1]) << j;
        }
        // AXSCAL makes its texts through scratch unit 100, which must be closed again after every
        // call.
        EXPECT_FALSE(platform::unit_connected(100)) << "the scratch unit is closed after each conversion";
    }
}

// Each of these spans is empty, reversed, NaN, infinite or too small for a decade. AXSCAL then
// gives no ticks and falls back to n = 0 and step 1.
TEST(LivePlotAxis, SpanWithoutDecadeGivesNoTicks) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // -1e308..1e308 has a difference that overflows to infinity, and 5e-324 is the smallest
    // positive double.
    const double cases[][2] = {{1.0, 1.0},  {0.0, 0.0}, {2.0, 1.0}, {nan, 1.0},      {0.0, nan},
                               {0.0, inf},  {-inf, 0.0}, {-1e308, 1e308}, {0.0, 5e-324}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c[0]) + " .. " + std::to_string(c[1]));
        double a = c[0], b = c[1];
        sim::TickValues ticks{};
        sim::TickTexts texts;
        int count = -1, n = -99;
        double step = 0;
        sim::AXSCAL(a, b, ticks, texts, count, n, step);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(step, 1.0);
        // The ends are unchanged (NaN stays NaN).
        EXPECT_TRUE(a == c[0] || (std::isnan(a) && std::isnan(c[0])));
        EXPECT_TRUE(b == c[1] || (std::isnan(b) && std::isnan(c[1])));
    }
}

// ITOTXT writes a sign and then the digits, left-justified in six characters. More than five
// digits give the sign followed by five asterisks, which also covers the int limits.
TEST(LivePlotAxis, ExponentTexts) {
    const struct {
        int i;
        const char* text;
    } cases[] = {
        {0, "+0    "},      {-7, "-7    "},      {7, "+7    "},       {-12, "-12   "},      {10, "+10   "},
        {999, "+999  "},    {9999, "+9999 "},    {-10000, "-10000"},   {99999, "+99999"},   {-99999, "-99999"},
        {100000, "+*****"}, {-123456, "-*****"}, {std::numeric_limits<int>::min(), "-*****"},
        {std::numeric_limits<int>::max(), "+*****"},
    };
    for (const auto& c : cases) {
        // The # fill would show any character that ITOTXT leaves unwritten.
        platform::FText<6> text("######");
        sim::ITOTXT(c.i, text);
        EXPECT_EQ(text.str(), c.text) << c.i;
    }
}

// RTOTXT writes ten characters in exponent form. A positive value keeps four decimals
// ("1.2500E-06"), while a negative one keeps three because the sign takes a place ("-2.500E-07").
TEST(LivePlotAxis, RangeTexts) {
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {0.0, "0.0000E+00"},        {-2.5e-7, "-2.500E-07"},   {1.25e-6, "1.2500E-06"}, {2.5e-6, "2.5000E-06"},
        {-1500.0, "-1.500E+03"},    {1010.0, "1.0100E+03"},     {2.25e5, "2.2500E+05"},  {1.0e-15, "1.0000E-15"},
        // Three-digit exponents lose the letter E.
        {1.0e-100, "1.0000-100"},   {-2.0e200, "-2.000+200"},
    };
    for (const auto& c : cases) {
        // The # fill would show any character that RTOTXT leaves unwritten.
        platform::FText<10> text("##########");
        sim::RTOTXT(c.x, text);
        EXPECT_EQ(text.str(), c.text) << c.x;
    }
    // RTOTXT must also close scratch unit 100 after it converts.
    EXPECT_FALSE(platform::unit_connected(100));
}

}  // namespace

}  // namespace live_plot_labels_test
