// The named constants of CB.
#pragma once

namespace sim {

// Stores the named constants of CB (both groups of the start-up).
void store_constants_first();
void store_constants_second();

}  // namespace sim
