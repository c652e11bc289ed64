// Gregorian calendar arithmetic of the date axes.
#include "plotlib/axes/calendar.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

// February has 28 days here; qqmdays and day_of_year add the leap day.
const unsigned char kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Any 400 consecutive years (and so any 4800 consecutive months) hold exactly
// 97 leap days: long spans are stepped in such cycles instead of year by year.
constexpr long long kCycleDays = 146097;
constexpr int kCycleMonths = 4800;
constexpr int kCycleYears = 400;

const char kNoBaseDate[] = "No base date is defined with basdat";

int year_length(int year) { return qqleap(year) == 1 ? 366 : 365; }

// Day of a date within its year, counted from 1.
int day_of_year(int day, int month, int year) {
    // 1 March 2000 gives 1 + 31 + 28 + 1 for the leap year = 61.
    int n = day;
    for (int m = 1; m < month && m <= 12; ++m) n += kMonthLengths[m - 1];
    if (month >= 3 && qqleap(year) == 1) n += 1;
    return n;
}

// The leap-year rule repeats every 400 years: a year moved into 400..799
// keeps its calendar and can be stepped without overflowing.
int calendar_year(int year) {
    // The result keeps the leap pattern: 2024 becomes 424 and -1 becomes 799.
    int r = year % kCycleYears;
    if (r < 0) r += kCycleYears;
    return r + kCycleYears;
}

// Day number of a date value as the date routines round it: 0.1 toward the
// value's sign, then truncated; within the int range.
int day_number(double d) {
    // 4.95 becomes 5.05 and then 5; -4.95 becomes -5.05 and then -5.
    const double r = d >= 0.0 ? d + 0.1 : d - 0.1;
    // NaN gives 0; values at or below the int range give its bottom.
    if (!(r > -2147483647.0)) return d != d ? 0 : -2147483647;
    if (r >= 2147483647.0) return 2147483647;
    return static_cast<int>(r);
}

// Months per step of date classes 1..7.
int class_months(int cls) {
    static const int kMonths[7] = {1, 3, 6, 12, 2, 24, 48};
    return cls >= 1 && cls <= 7 ? kMonths[cls - 1] : 1;
}

// Runs `body` with the routine name of a public date routine, so that its
// warnings name it, and gives the caller's name back afterwards.
template <typename Body>
auto as_routine(LibraryState& state, const char* name, Body body) {
    char kept[sizeof state.routineName];
    // The whole routine name buffer is kept, so the caller's name comes back unchanged.
    std::memcpy(kept, state.routineName, sizeof kept);
    qqscpy(state.routineName, name, static_cast<int>(sizeof state.routineName) - 1);
    auto result = body();
    std::memcpy(state.routineName, kept, sizeof kept);
    return result;
}

}  // namespace

// 2024 gives 1, 1900 gives 0 and 2000 gives 1.
int qqleap(int year) {
    if (year % 4 != 0) return 0;
    if (year % 100 != 0) return 1;
    return year % 400 == 0 ? 1 : 0;
}

int qqmdays(int month, int year) {
    if (month < 1 || month > 12) return 0;
    if (month == 2 && qqleap(year) == 1) return 29;
    return kMonthLengths[month - 1];
}

int qqdatchk(LibraryState& state, int day, int month, int year) {
    int bad = 0;
    bool error = true;
    // The checks run in order and the first bad value is reported; days 29..31 are checked only in
    // February, so 31 April passes.
    if (day < 1 || day > 31)
        bad = day;
    else if (month < 1 || month > 12)
        bad = month;
    else if (year < 1000)
        bad = year;
    else if (month == 2 && (day > 29 || (day == 29 && qqleap(year) == 0)))
        bad = day;
    else
        error = false;
    if (!error) return 0;
    qqwarni(state, 2, bad);
    return 1;
}

void trfdat(LibraryState& state, int n, int& day, int& month, int& year) {
    as_routine(state, "trfdat", [&] {
        if (state.baseDateSet != 1) {
            qqwarnt(state, 111, kNoBaseDate);
            return 0;
        }
        // d is the day within the base year counted from 1: with base 1 January 2000 and n 366, d
        // is 367, which steps to 1 January 2001.
        long long d = static_cast<long long>(state.baseDayOfYear) + n;
        long long y = state.baseYear;
        if (d > 0) {
            // Cycles are taken only while more than a cycle and a year remain, so the yearly loop
            // ends with d within year y.
            while (d > kCycleDays + 366) {
                d -= kCycleDays;
                y += kCycleYears;
            }
            while (d > year_length(static_cast<int>(y))) {
                d -= year_length(static_cast<int>(y));
                y += 1;
            }
        } else {
            while (d < -kCycleDays) {
                d += kCycleDays;
                y -= kCycleYears;
            }
            // At least one year is stepped back: d 0 becomes 365 or 366 of the previous year,
            // which is 31 December.
            do {
                y -= 1;
                d += year_length(static_cast<int>(y));
            } while (d <= 0);
        }
        int m = 1;
        while (m <= 12 && qqmdays(m, static_cast<int>(y)) < d) {
            d -= qqmdays(m, static_cast<int>(y));
            m += 1;
        }
        // The outputs are written only after a base date was found.
        day = static_cast<int>(d);
        month = m;
        year = static_cast<int>(y);
        return 0;
    });
}

int incdat(LibraryState& state, int day, int month, int year) {
    return as_routine(state, "incdat", [&] {
        // The date is checked before the base date, so warning 2 comes first.
        if (qqdatchk(state, day, month, year) != 0) return 0;
        if (state.baseDateSet != 1) {
            qqwarnt(state, 105, kNoBaseDate);
            return 0;
        }
        const int bd = state.baseDay, bm = state.baseMonth, by = state.baseYear;
        // The count runs from the earlier date to the later one and is negated at the end when the
        // date lies before the base.
        const bool afterBase = year > by || (year == by && (month > bm || (month == bm && day > bd)));
        int d1 = day, m1 = month, y1 = year, d2 = bd, m2 = bm, y2 = by;
        if (afterBase) {
            d1 = bd, m1 = bm, y1 = by;
            d2 = day, m2 = month, y2 = year;
        }
        long long count = 0;
        long long y = y1;
        while (y2 - y >= kCycleYears) {
            count += kCycleDays;
            y += kCycleYears;
        }
        for (; y < y2; ++y) count += year_length(static_cast<int>(y));
        // Base 1 January 2000 and date 1 March 2000 give 61 - 1 = 60.
        count += day_of_year(d2, m2, y2) - day_of_year(d1, m1, y1);
        if (count > INT_MAX) count = INT_MAX;
        return static_cast<int>(afterBase ? count : -count);
    });
}

int nwkday(LibraryState& state, int day, int month, int year) {
    return as_routine(state, "nwkday", [&] {
        if (qqdatchk(state, day, month, year) != 0) return 0;
        const int keptDay = state.baseDay, keptMonth = state.baseMonth, keptYear = state.baseYear;
        const int keptSet = state.baseDateSet;
        // A fixed base date is set for the count and the caller's base date is restored
        // afterwards; n 0, the base date itself, gives weekday 1.
        state.baseDay = 5;
        state.baseMonth = 7;
        state.baseYear = 1999;
        state.baseDateSet = 1;
        const int n = incdat(state, day, month, year);
        state.baseDay = keptDay;
        state.baseMonth = keptMonth;
        state.baseYear = keptYear;
        state.baseDateSet = keptSet;
        // 7 - ((-n) mod 7) for negative n, with 7 becoming 0.
        const int r = n >= 0 ? n % 7 : static_cast<int>((7 - (-static_cast<long long>(n)) % 7) % 7);
        return r + 1;
    });
}

int qqdatcnt(LibraryState& state, double d1, double d2, int cls) {
    if (!std::isfinite(d1) || !std::isfinite(d2)) return 0;
    // A backward span is mirrored: d1 100 and d2 40 give e 160.
    const double e = d1 <= d2 ? d2 : 2.0 * d1 - d2;
    // Spans beyond 10^15 days hold more steps of any class than an int.
    if (e - d1 > 1e15) return INT_MAX;
    int day = 0, month = 0, year = 0;
    // Without a base date trfdat leaves month 0, which the branch below steps to January.
    trfdat(state, day_number(d1), day, month, year);
    year = calendar_year(year);
    double sum = 0.0;
    double count = 0.0;
    // A month outside 1..12 (no base date) first steps to a real month.
    if (month < 1 || month > 12) {
        month = 1;
        if (d1 > e) return 0;
        count += 1.0;
    }
    // Whole 400-year cycles, while a cycle to spare remains.
    const double cycles = std::floor((e - d1) / static_cast<double>(kCycleDays)) - 1.0;
    if (cycles >= 1.0) {
        sum += cycles * static_cast<double>(kCycleDays);
        count += cycles * kCycleMonths;
    }
    // Counts the months that end at or before e: from 1 January of a common year with e = d1 + 59,
    // January and February count and March stops the loop.
    for (;;) {
        sum += qqmdays(month, year);
        month += 1;
        if (month == 13) {
            month = 1;
            year += 1;
        }
        if (d1 + sum > e) break;
        count += 1.0;
    }
    // Months become whole steps of the class: 2 months of class 2 (three months) give 0.
    count = std::floor(count / class_months(cls));
    return count >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

double qqdattic(LibraryState& state, double d1, double d2, int i, int cls, double& period) {
    // Class 4 gives 365, 6 gives 730, 7 gives 1461, and every other class 30.
    period = cls == 4 ? 365.0 : cls == 6 ? 730.0 : cls == 7 ? 1461.0 : 30.0;
    if (i == 0) return d1;
    if (!std::isfinite(d1)) return d1;
    int day = 0, month = 0, year = 0;
    trfdat(state, day_number(d1), day, month, year);
    year = calendar_year(year);
    long long steps = static_cast<long long>(i) * class_months(cls);
    // i below 0 gives no step and returns d1.
    if (steps <= 0) return d1;
    const bool forward = d2 >= d1;
    double sum = 0.0;
    if (forward) {
        if (month < 1 || month > 12) {
            month = 1;
            steps -= 1;
        }
        // Whole 4800-month cycles add 146097 days each; the rest is stepped month by month: 15
        // January of a common year, class 1 and i 2 add 31 + 28 = 59 days, reaching 15 March.
        sum += static_cast<double>(steps / kCycleMonths) * static_cast<double>(kCycleDays);
        for (long long k = steps % kCycleMonths; k > 0; --k) {
            sum += qqmdays(month, year);
            month += 1;
            if (month == 13) {
                month = 1;
                year += 1;
            }
        }
    } else {
        if (month < 1 || month > 12) {
            month = 1;
        }
        sum -= static_cast<double>(steps / kCycleMonths) * static_cast<double>(kCycleDays);
        // Backward steps move to the previous month before taking its length, so one step from 15
        // March of a common year subtracts 28 days, reaching 15 February.
        for (long long k = steps % kCycleMonths; k > 0; --k) {
            month -= 1;
            if (month == 0) {
                month = 12;
                year -= 1;
            }
            sum -= qqmdays(month, year);
        }
    }
    return d1 + sum;
}

void trfdat(int n, int& day, int& month, int& year) {
    // Without a state from qqlevel the outputs stay untouched.
    LibraryState* st = qqlevel(0, 3, "trfdat");
    if (st == nullptr) return;
    trfdat(*st, n, day, month, year);
}

int incdat(int day, int month, int year) {
    LibraryState* st = qqlevel(0, 3, "incdat");
    if (st == nullptr) return 0;
    return incdat(*st, day, month, year);
}

int nwkday(int day, int month, int year) {
    LibraryState* st = qqlevel(0, 3, "nwkday");
    if (st == nullptr) return 0;
    return nwkday(*st, day, month, year);
}

}  // namespace plotlib
