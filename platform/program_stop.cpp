/*
 * Flushes the screen, then throws ProgramStop for main to catch and return.
 */
#include "platform/program_stop.h"

#include "platform/units.h"

namespace platform {

void stop_program(int status) {
    flush_unit(SCREEN_UNIT);
    throw ProgramStop{status};
}

}  // namespace platform
