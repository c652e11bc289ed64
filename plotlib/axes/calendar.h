// Calendar helpers of the date routines.
#pragma once

namespace plotlib {

// 1 when `year` is a leap year of the Gregorian calendar, else 0.
int qqleap(int year);

}  // namespace plotlib
