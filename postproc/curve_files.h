// The time-series quantities and their 2-D plot files CURVIXnn.PLT (one
// quantity over time) and, in the comma layout, the time-axis file
// CURVIX9T.PLT. The time-series branch gathers the kept time points into WORK
// (column 1 the time, column q + 1 quantity q) and hands them to the writer.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/fortran_types.h"

namespace postproc {

// Entries of the time-series table: 1 to 8 the quantities of the menu, 9 the
// time axis.
inline constexpr int CURVE_QUANTITIES = 8;
inline constexpr int CURVE_TIME_AXIS = 9;
inline constexpr int LABPT_LENGTH = 40;
inline constexpr int HEDPT_LENGTH = 15;

// The labels (LABPT[n][0] German, LABPT[n][1] English) and column headers of
// entries 1 to 9 (index 0 unused). Entry 6, the simulator's free quantity, is
// blank until the time-series file's header fills it.
extern std::array<std::array<platform::FText<LABPT_LENGTH>, 2>, 10> LABPT;
extern std::array<platform::FText<HEDPT_LENGTH>, 10> HEDPT;

// Label of entry n in the running language (all 40 characters).
std::string_view curve_label(int n);

// The 90-column title line of a plot file: the label in columns 1 to 40, a
// blank, the input file's name from column 42 on, and the header without its
// trailing blanks ending in column 90.
std::string plot_title_line(std::string_view label, std::string_view input_name, std::string_view header);

// Writes the 2-D plot file of quantity q (1 to 8) from rows 1 to NTT of WORK,
// in the layout DELIM; `first` when q is the first quantity of the list
// (message 38 precedes its name). A file that cannot be opened is reported and
// skipped; in the comma layout a quantity that is zero throughout gets no file.
// A file whose writing fails is deleted and reported in place of its name.
void write_curve_file(int q, int NTT, int NTT9, bool first);

// Writes the time-axis file CURVIX9T.PLT (comma layout). Returns false when
// the file cannot be opened or written whole (reported; no file is left).
bool write_time_axis_file(int NTT);

// The writing stage of the time-series branch: the file of every quantity of
// LIST in order, then, in the comma layout, the time-axis file.
void write_curve_files(int NTT, int NTT9);

}  // namespace postproc
