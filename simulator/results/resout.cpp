#include "simulator/cb.h"
#include "simulator/control/clock.h"
#include "simulator/results/result_writers.h"

namespace sim {

// The result block's tables are not built yet; the elapsed time is taken as
// every result block takes it.
void RESOUT(const int& MODE) { CLOCK(CB.TSTART, CB.TELAPS); }

}  // namespace sim
