#include "simulator/ground/file_error_report.h"

#include "platform/units.h"
#include "simulator/ground/cb.h"

namespace sim {

void report_file_error(const std::function<void(int unit)>& write) {
    write(CB.IUERR);
    if (CB.IUERR == CB.IUSCR) return;
    // Whether the protocol took it shows only once its held-back lines are in
    // the file.
    if (platform::sync_unit(CB.IUERR) != 0) write(CB.IUSCR);
}

}  // namespace sim
