// Internals of the plot-file reader, for the tests and the benchmark.
#pragma once

#include <string_view>

namespace survix {

// One value of a plot file from its field of columns (an E edit descriptor
// with `decimals` implied decimals): blanks are ignored, a blank field is 0.
// status becomes a file-facility status when the field is no number.
double read_e_field(std::string_view field, int decimals, int& status);

}  // namespace survix
