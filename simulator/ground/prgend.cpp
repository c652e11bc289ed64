#include "simulator/ground/prgend.h"

#include "platform/program_stop.h"

namespace sim {

namespace {

ProgramEnd registered_end = nullptr;

}  // namespace

void register_program_end(ProgramEnd end) { registered_end = end; }

void PRGEND(const int& TYP) {
    if (registered_end != nullptr) registered_end(TYP);
    // Only a caller that never started the program gets here: it still stops,
    // with the status of its end code.
    platform::stop_program(exit_status_for_end_code(TYP));
}

int exit_status_for_end_code(int typ) { return typ == 1 || typ == 2 || typ == 6 ? 0 : typ; }

int exit_status_after_end(int typ, bool restart_save_failed) {
    const int status = exit_status_for_end_code(typ);
    return status == 0 && restart_save_failed ? exit_status_for_end_code(14) : status;
}

}  // namespace sim
