// KAVROP77: the result post-processor (German or English build).
#include "platform/program_stop.h"
#include "platform/units.h"
#include "postproc/kavrop.h"

int main() {
    postproc::LANG = KAVROP_LANG;
    int status = 0;
    try {
        postproc::KAVROP();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    platform::close_all_units();
    return status;
}
