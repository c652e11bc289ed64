// The 2-D viewer CURVIX: its state record, its plot geometry, the console
// conventions its steps share, and the steps themselves in the order the
// program runs them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "messages/curvix_messages.h"
#include "platform/fortran_types.h"

namespace curvix {

constexpr int MAXFIL = 8;      // plot files CURVIX01 .. CURVIX08
constexpr int MAXPTS = 25000;  // points per plot file
constexpr int PLOT_UNIT = 21;  // unit of every plot file
constexpr int DATA_UNIT = 100; // unit of the data file

// The language of the texts: 1 German, 2 English.
inline int LANG = 2;

// The viewer state, one record for the run; set up anew at every start.
struct CB2DRecord {
    char MODE = 'n';
    platform::FText<24> PLTDIR;
    platform::FText<6> STEM;
    platform::Arr1<platform::FText<36>, MAXFIL> PLTNAM;
    std::int32_t NFILES = 0;
    platform::Arr1<std::int32_t, MAXFIL> FILENO{};
    std::int32_t NPT = 0;
    platform::Arr1<double, MAXPTS> TVAL{};
    // Value of list position i at point k; the position index runs fastest.
    double YVALS[MAXPTS * MAXFIL] = {};
    double& YVAL(int i, int k) { return YVALS[(k - 1) * MAXFIL + (i - 1)]; }
    double YVAL(int i, int k) const { return YVALS[(k - 1) * MAXFIL + (i - 1)]; }
    platform::Arr1<platform::FText<90>, MAXFIL> TITLE;
    platform::Arr1<char, MAXFIL> UNITCH{};
    platform::FText<90> COMNT1, COMNT2;
    platform::FText<90> NAMSRC;
    std::int32_t IU = 0;
    double TMIN = 0.0, TMAX = 0.0;
    double IMIN = 0.0, IMAX = 0.0;
    double UMIN = 0.0, UMAX = 0.0;
    double PMIN = 0.0, PMAX = 0.0;
    std::int32_t IFLAG = 0, UFLAG = 0, PFLAG = 0;
};

extern CB2DRecord CB2D;

// The plot geometry: layout, scales and origins of the plot window, in plot
// units (a page of 2970 x 2100, y downward).
struct PlotGeometry {
    std::int32_t PAGEW = 2970, PAGEH = 2100;
    std::int32_t DU = 0;
    std::int32_t XLEFT = 0, XRIGHT = 0, YTOP = 0, YBOT = 0;
    double YLO = 0.0, YHI = 0.0;
    double SCALX = 0.0, SCALY = 0.0;
    double FACU = 0.0, FACP = 0.0;
    double SCALU = 0.0, SCALP = 0.0;
    std::int32_t XORG = 0, YORG = 0;
    std::int32_t XZERO = 0, YZERO = 0;
    platform::FText<90> LEGEND;
    platform::Arr1<std::int32_t, MAXFIL> LEGPOS{};
};

extern PlotGeometry PLTGEO;

// Sets the state and the geometry back to their start values.
void reset_state();

// ---- console ----------------------------------------------------------------

// Message k of the table in the running language, all 50 characters.
std::string_view MSGT(int k);
// One console line (its trailing blanks dropped); a blank line is " ".
void write_line(std::string_view text);
void write_blank();
void write_msg(int k);
// One line from the keyboard; the end of input reads as an empty line (ENTER).
std::string read_line();
// The keyboard's input has ended (a read found nothing more).
bool input_ended();
// Before a question is asked again: once the input has ended the answer
// could never change, so the program stops (pairs 5 and 10, status 1).
void before_repeat();

// An error stop: a blank line, message k (with `suffix` appended directly),
// pairs 5 and 10, one line read, exit status 1.
[[noreturn]] void error_stop(int k, std::string_view suffix = {});
// The file facility's report of a failed operation on a file: its name,
// " IOSTAT=" with the status and its text, pairs 5 and 10, one line read,
// exit status 1.
[[noreturn]] void file_fault_stop(std::string_view name, int status);
// Pairs 5 and 10, one line read, exit status 1.
[[noreturn]] void final_stop();
// Tells the stops whether the library is open (they close it).
void note_library_open(bool open);

// A text as the library and the export names get it: NUL bytes (left in
// comment lines of decks without comments) count as blanks.
std::string drawn_text(std::string_view text);

// The nearest plot unit of a double, halves away from zero, after the value
// is held within +-1,000,000 plot units (NaN gives 0).
std::int32_t nint_plot(double v);

// ---- the program's steps ----------------------------------------------------

// The whole program; ends through platform::stop_program.
[[noreturn]] void CURVIX();

// Reads list position i (file FILENO(i)) into the state, or stops. The
// first file read must be file 01; its point count is kept in first_count
// and every later file must have the same.
void read_plot_file(int i, bool first, std::int32_t& first_count);
// The " nt=" line after the last list position.
void write_point_count();

// Data ranges, their display and the range dialogue.
void data_ranges();
void show_ranges(bool after_dialogue);
void range_dialogue();

// Equal bounds of a range are widened to v -+ 0.1|v| (-+1 when v is 0).
void widen_empty_ranges();

// Opens the plot window, lays out and scales the plot and draws the curves.
void plot_curves();
// The legend text and each list position's end column in it (mode n).
void build_legend();
// The segments of one list position's curve, clipped to the ranges.
void draw_curve(int position, std::string_view colour);
// Draws the axes, the comment lines and the range line.
void plot_axes_and_texts();
// Saves the window as PNG and writes the data file.
void write_exports();

// The export names (54 and 51 characters) from the date and time columns of
// NAMSRC; every character of those columns that is not a digit or a blank
// becomes '_'.
std::string png_name();
std::string data_name();

}  // namespace curvix
