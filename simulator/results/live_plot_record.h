// Scale values of the live plot window: outside CB, so a restart image never
// carries them (a restart run opens no live window).
#pragma once

#include <cstdint>

namespace sim {

struct LivePlotRecord {
    double XFAC = 0.0;  // plot units per second on the time axis
    double YFAC = 0.0;  // plot units per ampere (negative: up is larger)
    double UFAC = 0.0;  // amperes per volt
    double PFAC = 0.0;  // amperes per watt
    double IMIN = 0.0;  // low end of the current axis
    std::int32_t NYP = 1, NXP = 1;      // page height and width in plot units
    std::int32_t IXOFF = 0, IYOFF = 0;  // page offsets of time 0 and current 0
};

inline LivePlotRecord LIVE;

}  // namespace sim
