// CURVIX: the 2-D plot viewer (German or English build).
#include "platform/file_size_signal.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "viewer2d/curvix_state.h"

int main() {
    platform::ignore_file_size_signal();
    curvix::LANG = CURVIX_LANG;
    int status = 0;
    try {
        curvix::CURVIX();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    platform::close_all_units();
    return status;
}
