#include "simulator/results/result_writers.h"

namespace sim {

// The character plot reads the time-series file, whose layout is not built yet.
void PRPLOT() {}

}  // namespace sim
