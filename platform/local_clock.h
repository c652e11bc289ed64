// The local date and time, taken in one reading so that the date and the time
// of day always belong to the same instant.
#pragma once

#include <functional>

namespace platform {

struct LocalDateTime {
    int year, month, day;               // month 1..12, day 1..31
    int hour, minute, second, millisecond;
};

LocalDateTime local_now();

// Replaces the clock (tests); an empty function restores the real one.
void set_clock_source(std::function<LocalDateTime()> source);

}  // namespace platform
