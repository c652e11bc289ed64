// KAVROP77: the result post-processor (German or English build).
#include "platform/file_size_signal.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "postproc/kavrop.h"

int main() {
    // Lets a write beyond the file-size limit fail with a status, so plot_output can report it
    // instead of the process ending.
    platform::ignore_file_size_signal();
    postproc::LANG = KAVROP_LANG;
    int status = 0;
    try {
        postproc::KAVROP();
    } catch (const platform::ProgramStop& stop) {
        // A stop, such as program_end's, becomes the exit status (1 after any reported failure).
        status = stop.status;
    }
    platform::close_all_units();
    return status;
}
