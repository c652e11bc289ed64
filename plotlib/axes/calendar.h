// Calendar arithmetic of date axes: the Gregorian leap-year rule, month
// lengths, day numbers counted from the base date and back, weekdays, and
// the whole-month steps on which date ticks and labels are placed.
//
// Day numbers are signed 32-bit counts of days: 0 is the base date
// (baseDay/baseMonth/baseYear), 1 the day after it.
#pragma once

#include "plotlib/core/state.h"

namespace plotlib {

// 1 when `year` is a leap year of the Gregorian calendar, else 0.
int qqleap(int year);
// Days in `month` (1..12) of `year`; 0 for a month outside 1..12.
int qqmdays(int month, int year);
// 0 for a valid date; 1 after warning 2 with the first offending value.
int qqdatchk(LibraryState& state, int day, int month, int year);

// The public date routines with the caller's record: warnings name the
// public routine, and the caller's routine name is back afterwards.
// Day number n to (day, month, year); without a base date warning 111 and
// the outputs stay as they were.
void trfdat(LibraryState& state, int n, int& day, int& month, int& year);
// Day number of a date; warning 2 (bad date) or 105 (no base date) and 0.
int incdat(LibraryState& state, int day, int month, int year);
// Weekday 1 (Monday) .. 7 (Sunday) of a date; warning 2 and 0 when invalid.
int nwkday(LibraryState& state, int day, int month, int year);

// Number of whole steps of date class `cls` (1 one month, 2 three, 3 six,
// 4 twelve, 5 two, 6 24, 7 48 months) from day number d1 towards d2 (a span
// backwards is mirrored forwards).
int qqdatcnt(LibraryState& state, double d1, double d2, int cls);
// Day number of the i-th step of class `cls` from d1 towards d2 (i = 0 is
// d1); `period` receives the step's approximate length in days.
double qqdattic(LibraryState& state, double d1, double d2, int i, int cls, double& period);

}  // namespace plotlib
