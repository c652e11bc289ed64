/*
 * Pads a number to two digits, and builds a result file's full name by joining the home and data
 * directories held in CBTXT.
 */
#include "simulator/ground/startup_state.h"

#include <cstdio>

#include "platform/fortran_types.h"
#include "simulator/ground/cb.h"

namespace sim {

std::string two_digits(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string result_file_name(std::string_view file) {
    return std::string(CBTXT.HOMDIR.view()) + std::string(CBTXT.DATDIR.view()) + std::string(platform::rtrim(file));
}

}  // namespace sim
