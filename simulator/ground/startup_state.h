// The state the stretches of the main program share: what the start-up found
// and the names of the result files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

// Values of the start-up that the later stretches of the main program use.
struct StartupState {
    bool EXPT = false, EXPX = false, EXRST = false;  // result files existed
    std::int32_t NX = 1;                             // node count of the profile file's header
    double EG300 = 0.0;                              // band gap at 300 K
    // The protocol's date and time, taken in one reading.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
inline StartupState STARTUP;

// Full Windows name of a result file in the data directory.
std::string result_file_name(std::string_view file);
// A number 0..99 as two digits with a leading zero.
std::string two_digits(int v);

}  // namespace sim
