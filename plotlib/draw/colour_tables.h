// The predefined colour tables that setvlt loads.
#pragma once

#include <cstdint>

namespace plotlib {

// The 256-entry rainbow (RAIN) and spectrum (SPEC) tables, 0x00RRGGBB.
const int32_t* qqrainbw();
const int32_t* qqspectr();

}  // namespace plotlib
