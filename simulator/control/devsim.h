// The simulator's main program and the state its stretches share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

// Runs the simulator: start-up, deck, new run or restart run, transient.
// Ends through PRGEND or a stop; returns only after the transient loop.
void DEVSIM();

// Start-up: clock, banner, protocol, constants, band gaps, result files.
void devsim_startup();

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

// Stores the named constants of CB (both groups of the start-up).
void store_constants_first();
void store_constants_second();

}  // namespace sim
