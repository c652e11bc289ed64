// The programs end in one way: a stop with an exit status. The stop unwinds to
// the program's main (which returns the status), so that tests and fuzzers can
// drive whole routines that end a run without losing the process.
#pragma once

namespace platform {

struct ProgramStop {
    int status;
};

// Flushes every connected unit and ends the program with the given exit status.
[[noreturn]] void stop_program(int status);

}  // namespace platform
