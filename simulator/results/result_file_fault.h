// The failure report of the time-series and space-profile writers.
#pragma once

#include <string_view>

namespace sim {

// Writes the report of a failed read or write on a result file's unit to the
// error unit: an empty line, the message line, the file's name (40
// characters) with " IOSTAT=" and the status code, then the text of the code.
// The three lines are announced to the page counter when the error unit is
// the protocol; when the protocol cannot take them, the screen gets them too.
void report_result_file_fault(int unit, std::string_view message, int ios);

}  // namespace sim
