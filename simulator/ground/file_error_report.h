// Reports of file errors that must reach the user.
#pragma once

#include <functional>

namespace sim {

// Writes a report with `write` on the error unit. In screen mode that is the
// screen; otherwise it is the protocol, and when the protocol could not take
// the report (it is out of room or broken itself), the report goes to the
// screen as well, so that a file error that ends a run is always seen.
void report_file_error(const std::function<void(int unit)>& write);

}  // namespace sim
