// Elapsed wall-clock time and the break flag of the simulator.
#pragma once

#include <atomic>
#include <cstdint>

namespace sim {

// Seconds from 1 January 2011, 00:00:00.00 local time, to now, minus ref.
void CLOCK(const double& ref, double& result);

// Set to 1 by the break handler; outside CB, so a restart image never carries it.
extern std::atomic<std::int32_t> BRKFLG;
static_assert(std::atomic<std::int32_t>::is_always_lock_free);

// Handler of the break key: only sets BRKFLG.
void BRKHND(int);

}  // namespace sim
