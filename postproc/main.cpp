// KAVROP77: the result post-processor (German or English build).
#include <csignal>

#include "platform/program_stop.h"
#include "platform/units.h"
#include "postproc/kavrop.h"

int main() {
    postproc::LANG = KAVROP_LANG;
    // Beyond a file-size limit a write is to fail and be reported like a full
    // disk, not to end the program before it can delete the cut plot file.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = 0;
    try {
        postproc::KAVROP();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    platform::close_all_units();
    return status;
}
