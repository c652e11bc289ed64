/*
 * Reads the wall clock once and splits it into local calendar fields with milliseconds, unless a
 * test has installed a replacement source.
 */
#include "platform/local_clock.h"

#include <chrono>
#include <ctime>

namespace platform {

namespace {
std::function<LocalDateTime()>& source() {
    static std::function<LocalDateTime()> s;
    return s;
}
}  // namespace

LocalDateTime local_now() {
    if (source()) return source()();
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // Before the epoch the remainder is negative, so -300 becomes 700.
    if (ms < 0) ms += 1000;
    std::tm tm{};
    localtime_r(&secs, &tm);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                         tm.tm_hour,        tm.tm_min,     tm.tm_sec, static_cast<int>(ms)};
}

void set_clock_source(std::function<LocalDateTime()> s) { source() = std::move(s); }

}  // namespace platform
