#include "simulator/ground/clock.h"

#include "platform/local_clock.h"

namespace sim {

std::atomic<std::int32_t> BRKFLG{0};

void BRKHND(int) { BRKFLG.store(1, std::memory_order_relaxed); }

void CLOCK(const double& ref, double& result) {
    // One reading: the date and the time of day of the same instant, so two
    // readings across midnight never differ by a day.
    const platform::LocalDateTime now = platform::local_now();
    static constexpr int DAYS_BEFORE_MONTH[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

    long long days = 365LL * (now.year - 2011);
    days += DAYS_BEFORE_MONTH[now.month - 1];
    if (now.year % 4 == 0 && now.month > 2) days += 1;    // this year's leap day
    if (now.year > 2012) days += (now.year - 2009) / 4;   // leap days of the years before
    days += now.day - 1;

    const int hundredths = now.millisecond / 10;
    const double seconds = static_cast<double>(days * 24 * 3600) +
                           static_cast<double>(now.hour * 3600 + now.minute * 60 + now.second) +
                           hundredths / 100.0;
    result = seconds - ref;
}

}  // namespace sim
