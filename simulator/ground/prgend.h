// The one end of every simulator run.
#pragma once

namespace sim {

// Ends the run with end code TYP (1..15): reports, closes the result files
// (keeping or deleting them), saves the restart image where the code asks for
// it, waits for ENTER and stops the program. Never returns.
//
// Every part of the simulator ends its run here, but the end writes the last
// results through the result writers, which sit above most of its callers:
// the program's control registers the end at program start (cb_initialize),
// and PRGEND passes every call on to it.
[[noreturn]] void PRGEND(const int& TYP);

// The end of a run as the program's control does it; never returns.
using ProgramEnd = void (*)(const int& TYP);
void register_program_end(ProgramEnd end);

// Exit status of the program for an end code: 0 for the ends that are not
// failures (1 normal, 2 stopped by the user, 6 break or time limit), the code
// itself otherwise, so a script can tell a failed run.
int exit_status_for_end_code(int typ);

// Exit status of a run that ended with code typ: as above, but an end that
// would count as success is a restart write error (14) when its final
// restart save failed, since no later run can go on from its image.
int exit_status_after_end(int typ, bool restart_save_failed);

// Exit status of the stops that come before a run is set up.
constexpr int EARLY_STOP_STATUS = 1;

// Whether this run may delete each result file when it has nothing to keep:
// only a file that did not exist at start-up, or that this run replaced.
// An earlier run's results are never deleted by a run that ends before it has
// replaced them.
struct ResultFileOwnership {
    bool pt = false, px = false, rst = false;
};
inline ResultFileOwnership RESULT_FILES_OWNED;

}  // namespace sim
