// KAVRO77: simulation of the switching of a power diode.
#include "platform/file_size_signal.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/control/devsim.h"
#include "simulator/ground/cb.h"

int main() {
    // Turns off the file-size signal before any file is opened.
    platform::ignore_file_size_signal();
    sim::cb_initialize();
    sim::cbtxt_initialize();
    int status = 0;
    // Every stop arrives as ProgramStop with its status; all units are closed on either path.
    try {
        sim::DEVSIM();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    platform::close_all_units();
    return status;
}
