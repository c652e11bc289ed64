// SURVIX: the 3-D plot viewer (English, German or early build).
#include "platform/file_size_signal.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "viewer3d/survix_state.h"

int main() {
    platform::ignore_file_size_signal();
    survix::LANG = SURVIX_LANG;
    survix::EARLY = SURVIX_EARLY != 0;
    int status = 0;
    try {
        survix::SURVIX();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    platform::close_all_units();
    return status;
}
