// A simulator state as the program has it before its deck is read: the record
// at its program-start values with the start-up's named constants.
#pragma once

#include "simulator/ground/cb.h"
#include "simulator/ground/constants.h"

namespace testsupport {

inline void fresh_simulator_state() {
    sim::cb_initialize();
    sim::cbtxt_initialize();
    sim::store_constants_first();
    sim::store_constants_second();
}

}  // namespace testsupport
