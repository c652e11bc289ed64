// Calendar arithmetic: leap years, month lengths, day numbers from the base
// date and back, weekdays, and the whole-month steps of date axes. The
// standard library's civil calendar serves as the independent reference.
#include "plotlib/axes/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "plotlib/gravex.h"
#include "tests/plotlib/core/library_fixture.h"

namespace calendar_test {

namespace {

using namespace std::chrono;

class DateCalendar : public coretest::LibraryTest {
protected:
    void SetUp() override {
        coretest::LibraryTest::SetUp();
        state().level = 1;
    }
    // Base date with its day within the year, as the date routines need it.
    void set_base(int d, int m, int y) {
        plotlib::LibraryState& s = state();
        s.baseDay = d;
        s.baseMonth = m;
        s.baseYear = y;
        s.baseDayOfYear = (sys_days(year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}) -
                           sys_days(year_month_day{year{y}, January, day{1}}))
                              .count() +
                          1;
        s.baseDateSet = 1;
    }
    static int days_between(const year_month_day& a, const year_month_day& b) {
        return static_cast<int>((sys_days(b) - sys_days(a)).count());
    }
    static year_month_day ymd(int d, int m, int y) {
        return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    }
};

TEST_F(DateCalendar, LeapYearsAndMonthLengths) {
    struct Case {
        int year, leap;
    } leaps[] = {{1900, 0}, {2000, 1}, {2023, 0}, {2024, 1}, {2100, 0}, {2400, 1}, {-4, 1}, {-100, 0}, {-400, 1}, {0, 1}};
    for (const Case& c : leaps) EXPECT_EQ(plotlib::qqleap(c.year), c.leap) << c.year;

    struct Month {
        int month, year, days;
    } months[] = {{2, 2000, 29}, {2, 1900, 28}, {2, 2024, 29}, {1, 2023, 31}, {4, 2023, 30},
                  {12, 2023, 31}, {0, 2023, 0}, {13, 2023, 0}};
    for (const Month& c : months) EXPECT_EQ(plotlib::qqmdays(c.month, c.year), c.days) << c.month << "/" << c.year;
}

TEST_F(DateCalendar, WeekdaysAndTheirInvalidDates) {
    struct Case {
        int d, m, y, weekday;
    } cases[] = {{5, 7, 1999, 1}, {4, 7, 1999, 7}, {1, 1, 2000, 6}, {29, 2, 2000, 2}, {13, 12, 2026, 7},
                 {1, 1, 1000, 3}, {28, 6, 1999, 1}, {27, 6, 1999, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(plotlib::nwkday(c.d, c.m, c.y), c.weekday) << c.d << "." << c.m << "." << c.y;
        const unsigned iso = weekday{sys_days(ymd(c.d, c.m, c.y))}.iso_encoding();
        EXPECT_EQ(static_cast<unsigned>(c.weekday), iso);
    }
    // A base date of the caller's stays as it was.
    set_base(3, 4, 2010);
    plotlib::nwkday(1, 1, 2000);
    EXPECT_EQ(state().baseDay, 3);
    EXPECT_EQ(state().baseMonth, 4);
    EXPECT_EQ(state().baseYear, 2010);
    EXPECT_EQ(state().baseDateSet, 1);

    struct Bad {
        int d, m, y;
    } bad[] = {{31, 2, 2000}, {29, 2, 1900}, {0, 1, 2000}, {1, 13, 2000}, {32, 1, 2000}};
    for (const Bad& c : bad) {
        coretest::StdoutCapture out;
        EXPECT_EQ(plotlib::nwkday(c.d, c.m, c.y), 0);
        EXPECT_NE(out.text().find("Warning 2: Incorrect parameter in nwkday"), std::string::npos) << out.text();
    }
}

TEST_F(DateCalendar, DayNumbersFromTheBaseDateAndBack) {
    set_base(1, 1, 2000);
    struct Case {
        int d, m, y, n;
    } cases[] = {{1, 3, 2000, 60}, {31, 12, 1999, -1}, {1, 1, 2000, 0}, {1, 1, 2001, 366},
                 {31, 12, 2000, 365}, {1, 3, 1900, -36465}, {29, 2, 2000, 59}};
    for (const Case& c : cases) {
        EXPECT_EQ(plotlib::incdat(c.d, c.m, c.y), c.n) << c.d << "." << c.m << "." << c.y;
        int d = 0, m = 0, y = 0;
        plotlib::trfdat(c.n, d, m, y);
        EXPECT_EQ(d, c.d) << c.n;
        EXPECT_EQ(m, c.m) << c.n;
        EXPECT_EQ(y, c.y) << c.n;
    }
}

TEST_F(DateCalendar, DayNumbersAgreeWithTheCivilCalendar) {
    std::mt19937 rng(21);
    // Bases and day numbers of any size within the reference's years, so
    // that the 400-year steps of long spans are taken in both directions.
    const int bases[][3] = {{1, 1, 2000}, {29, 2, 2024}, {31, 12, 1999}, {15, 6, 1601}};
    std::uniform_int_distribution<int> small(-1500, 1500), large(-10000000, 10000000);
    for (const auto& b : bases) {
        set_base(b[0], b[1], b[2]);
        const year_month_day base = ymd(b[0], b[1], b[2]);
        for (int k = 0; k < 400; ++k) {
            const int n = k % 2 == 0 ? small(rng) : large(rng);
            const year_month_day want{sys_days(base) + days{n}};
            int d = 0, m = 0, y = 0;
            plotlib::trfdat(n, d, m, y);
            ASSERT_EQ(y, static_cast<int>(want.year())) << n;
            ASSERT_EQ(m, static_cast<int>(static_cast<unsigned>(want.month()))) << n;
            ASSERT_EQ(d, static_cast<int>(static_cast<unsigned>(want.day()))) << n;
            if (y >= 1000) {
                ASSERT_EQ(plotlib::incdat(d, m, y), n) << d << "." << m << "." << y;
            }
        }
    }
}

TEST_F(DateCalendar, WithoutBaseDateTheConversionsWarnAndWriteNothing) {
    std::string text;
    int inc = -1, weekday = -1;
    int d = 7, m = 8, y = 9;
    {
        coretest::StdoutCapture out;
        inc = plotlib::incdat(1, 3, 2000);
        plotlib::trfdat(10, d, m, y);
        weekday = plotlib::nwkday(5, 7, 1999);
        text = out.text();
    }
    EXPECT_EQ(inc, 0);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(m, 8);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(weekday, 1);
    EXPECT_NE(text.find("Warning 105: No base date is defined with basdat in incdat"), std::string::npos) << text;
    EXPECT_NE(text.find("Warning 111: No base date is defined with basdat in trfdat"), std::string::npos) << text;

    // Called from inside the library, the warning names the date routine and
    // the caller's name is back afterwards.
    plotlib::LibraryState& s = state();
    std::strcpy(s.routineName, "graf");
    int dd = 0, mm = 0, yy = 0;
    {
        coretest::StdoutCapture out;
        plotlib::trfdat(s, 0, dd, mm, yy);
        text = out.text();
    }
    EXPECT_NE(text.find("basdat in trfdat"), std::string::npos) << text;
    EXPECT_STREQ(s.routineName, "graf");
}

TEST_F(DateCalendar, DateStepsOfWholeMonths) {
    set_base(1, 1, 2000);
    double p = 0;
    // 15 January 2000 and 2001 plus two monthly steps: 15 March.
    const double jan2000 = plotlib::incdat(15, 1, 2000), jan2001 = plotlib::incdat(15, 1, 2001);
    EXPECT_EQ(plotlib::qqdattic(state(), jan2000, jan2000 + 100, 2, 1, p), jan2000 + 31 + 29);
    EXPECT_EQ(p, 30.0);
    EXPECT_EQ(plotlib::qqdattic(state(), jan2001, jan2001 + 100, 2, 1, p), jan2001 + 31 + 28);
    EXPECT_EQ(plotlib::qqdattic(state(), jan2000, jan2000 + 100, 0, 4, p), jan2000);
    struct Period {
        int cls;
        double days;
    } periods[] = {{1, 30}, {2, 30}, {3, 30}, {4, 365}, {5, 30}, {6, 730}, {7, 1461}};
    for (const Period& c : periods) {
        plotlib::qqdattic(state(), jan2000, jan2000 + 1, 1, c.cls, p);
        EXPECT_EQ(p, c.days) << c.cls;
    }
    // Backwards (d2 < d1): months before the start month.
    EXPECT_EQ(plotlib::qqdattic(state(), jan2000, jan2000 - 100, 1, 1, p), jan2000 - 31);
    EXPECT_EQ(plotlib::qqdattic(state(), jan2000, jan2000 - 100, 3, 1, p), jan2000 - 31 - 30 - 31);

    // Against the civil calendar: from a start day, i steps of q months
    // forward land on the same day of the month i*q months on (the day count
    // of the months passed), backward on the one i*q months before.
    const int months[8] = {0, 1, 3, 6, 12, 2, 24, 48};
    const int starts[][3] = {{15, 1, 2000}, {31, 1, 2001}, {1, 12, 1999}, {29, 2, 2024}};
    for (const auto& s : starts) {
        const double d1 = plotlib::incdat(s[0], s[1], s[2]);
        const year_month_day first{year{s[2]}, month{static_cast<unsigned>(s[1])}, day{1}};
        for (int cls = 1; cls <= 7; ++cls) {
            for (int i : {1, 2, 5, 13, 120}) {
                const int n = i * months[cls];
                const int forward = days_between(first, first + std::chrono::months{n});
                const int backward = days_between(first, first - std::chrono::months{n});
                EXPECT_EQ(plotlib::qqdattic(state(), d1, d1 + 1, i, cls, p), d1 + forward) << cls << " " << i;
                EXPECT_EQ(plotlib::qqdattic(state(), d1, d1 - 1, i, cls, p), d1 + backward) << cls << " " << i;
            }
        }
    }
}

TEST_F(DateCalendar, CountsOfDateSteps) {
    set_base(1, 1, 2000);
    const double d1 = plotlib::incdat(15, 1, 2000);
    struct Case {
        double span;
        int cls, count;
    } cases[] = {
        {91, 1, 3},     // 15 Feb, 15 Mar, 15 Apr; 15 May is past
        {90, 1, 2},     // 15 Apr is one day past
        {91, 2, 1},     // three months make one quarter
        {30, 1, 0},     // January has 31 days
        {366, 4, 1},    // one year
        {365, 4, 0},    // 2000 is a leap year
        {731, 6, 1},
        {1460, 7, 0},   // 48 months from 15 January 2000 are 1461 days
        {1461, 7, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plotlib::qqdatcnt(state(), d1, d1 + c.span, c.cls), c.count) << c.span << " " << c.cls;
        // A span backwards counts like the same span forwards.
        EXPECT_EQ(plotlib::qqdatcnt(state(), d1, d1 - c.span, c.cls), c.count) << -c.span << " " << c.cls;
    }
    // Long spans: whole 400-year cycles of 146097 days hold 4800 months.
    for (int cycles : {1, 3, 1000}) {
        for (double rest : {0.0, 45.0, 200.0}) {
            EXPECT_EQ(plotlib::qqdatcnt(state(), d1, d1 + cycles * 146097.0 + rest, 1),
                      cycles * 4800 + plotlib::qqdatcnt(state(), d1, d1 + rest, 1))
                << cycles << " " << rest;
        }
    }
    // Spans no loop can walk, and values that are no numbers.
    EXPECT_EQ(plotlib::qqdatcnt(state(), d1, 1e300, 1), INT_MAX);
    EXPECT_EQ(plotlib::qqdatcnt(state(), d1, NAN, 1), 0);
    EXPECT_EQ(plotlib::qqdatcnt(state(), INFINITY, d1, 1), 0);
    double p = 0;
    EXPECT_GT(plotlib::qqdattic(state(), d1, d1 + 1, INT_MAX, 7, p), d1 + 1e12);
}

TEST_F(DateCalendar, PublicDateRoutinesActAtEveryLevel) {
    set_base(1, 1, 2000);
    for (int level : {0, 1, 2, 3}) {
        state().level = level;
        coretest::StdoutCapture out;
        EXPECT_EQ(plotlib::incdat(1, 3, 2000), 60) << level;
        int d = 0, m = 0, y = 0;
        plotlib::trfdat(366, d, m, y);
        EXPECT_EQ(y, 2001) << level;
        EXPECT_EQ(plotlib::nwkday(1, 1, 2000), 6) << level;
        EXPECT_EQ(out.text().find("Warning"), std::string::npos) << out.text();
    }
}

}  // namespace

}  // namespace calendar_test
