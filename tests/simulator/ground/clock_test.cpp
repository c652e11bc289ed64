/*
 * Checks that sim::CLOCK turns a fixed local date and time into seconds, in whole hundredths,
 * counted from midnight on 2011-01-01, minus a reference given as its first argument. FixedClock
 * pins the platform clock for one scope, and each test reads CLOCK under it. The last test checks
 * only that the break handler raises the shared BRKFLG flag.
 */
#include "simulator/ground/clock.h"

#include <gtest/gtest.h>

#include "platform/local_clock.h"

namespace clock_test {

namespace {

struct FixedClock {
    // Installs a source that returns t on every read. The destructor installs an empty source
    // again, so no later test sees this time.
    explicit FixedClock(platform::LocalDateTime t) {
        platform::set_clock_source([t] { return t; });
    }
    ~FixedClock() { platform::set_clock_source({}); }
};

struct ClockCase {
    platform::LocalDateTime at;
    double expected;
};

class ClockReading : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockReading, CountsSecondsFromTheBaseDay) {
    FixedClock fixed(GetParam().at);
    // Starts at -1 so that the case expecting 0.0 proves CLOCK actually wrote the result.
    double result = -1.0;
    sim::CLOCK(0.0, result);
    EXPECT_DOUBLE_EQ(result, GetParam().expected);
}

// Example: 2012-03-01 lies after the 365 days of 2011 and the 31 + 29 days of January and February
// 2012, so it is 425 days.
INSTANTIATE_TEST_SUITE_P(
    Dates, ClockReading,
    ::testing::Values(ClockCase{{2011, 1, 1, 0, 0, 0, 0}, 0.0},
                      ClockCase{{2012, 3, 1, 0, 0, 0, 0}, 425.0 * 86400},
                      ClockCase{{2016, 3, 1, 0, 0, 0, 0}, 1886.0 * 86400},
                      ClockCase{{2017, 1, 1, 0, 0, 0, 0}, 2192.0 * 86400},
                      // milliseconds count as whole hundredths
                      ClockCase{{2011, 1, 1, 12, 0, 0, 999}, 12 * 3600 + 0.99},
                      ClockCase{{2011, 1, 2, 1, 2, 3, 40}, 86400 + 3723.04}));

double reading(platform::LocalDateTime t) {
    FixedClock fixed(t);
    double r = 0.0;
    sim::CLOCK(0.0, r);
    return r;
}

TEST(Clock, NoJumpAtTheTurnOfAnyYear) {
    for (int year = 2011; year <= 2040; ++year) {
        // 23:59:59.990 is the last hundredth of the year, so the next reading must be exactly 0.01
        // s later, whatever the year's length.
        const double before = reading({year, 12, 31, 23, 59, 59, 990});
        const double after = reading({year + 1, 1, 1, 0, 0, 0, 0});
        EXPECT_NEAR(after - before, 0.01, 1e-6) << year;
    }
}

TEST(Clock, NoJumpAtTheEndOfFebruary) {
    for (int year = 2011; year <= 2040; ++year) {
        // The plain divisible-by-four rule is exact for 2011..2040, because the range holds no
        // century year.
        const int last = (year % 4 == 0) ? 29 : 28;
        const double before = reading({year, 2, last, 23, 59, 59, 990});
        const double after = reading({year, 3, 1, 0, 0, 0, 0});
        EXPECT_NEAR(after - before, 0.01, 1e-6) << year;
    }
}

TEST(Clock, SubtractsTheReference) {
    FixedClock fixed({2026, 3, 3, 9, 5, 7, 0});
    double absolute = 0.0, relative = 0.0;
    sim::CLOCK(0.0, absolute);
    sim::CLOCK(1234.5, relative);
    EXPECT_DOUBLE_EQ(relative, absolute - 1234.5);
}

TEST(BreakHandler, OnlySetsTheFlag) {
    sim::BRKFLG = 0;
    sim::BRKHND(2);
    EXPECT_EQ(sim::BRKFLG.load(), 1);
    // Resets the flag so that it does not leak into other tests.
    sim::BRKFLG = 0;
}

}  // namespace

}  // namespace clock_test
