// The post-processor's shared state and the helpers that its frame, the
// time-series branch and the profile branch have in common: the directories,
// the units, the values one branch leaves for the next, the work store, the
// message lookup, the plot-file names and the console conventions of every
// question the program asks.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "messages/message_table.h"
#include "platform/edit_format.h"
#include "platform/units.h"
#include "postproc/kavrop.h"

namespace postproc {

// ---- Directories, input files, units -------------------------------------

// Directory of the simulator's result files (23 characters).
inline constexpr std::string_view DATDIR = "C:\\Kavro_win\\Kavro_dat\\";
// Directory of every plot file (24 characters).
inline constexpr std::string_view PLTDIR = "C:\\Kavro_win\\Kavro_plot\\";
// The two input files, DATDIR followed by the file's name (32 characters each).
inline constexpr std::string_view DATPT_NAME = "C:\\Kavro_win\\Kavro_dat\\DATPT.DAT";
inline constexpr std::string_view DATPX_NAME = "C:\\Kavro_win\\Kavro_dat\\DATPX.DAT";

// The input file being read (first the time series, then the profiles).
inline constexpr int IUDAT = 20;
// The plot file being written.
inline constexpr int IUPLT = 21;

// Zero threshold of every time check and of the all-zero check of the comma layout.
inline constexpr double EPSZER = 1.0E-70;

// ---- State that lives for the whole run ----------------------------------

// Delimiter of the plot files: ',' the comma layout, 'N' the plain layout.
inline char DELIM = 'N';

// The time window, set by the time-series branch and used by the profile branch.
inline double TANF = 0.0;
inline double TEND = 0.0;

// The raw comment lines of the time-series file (records 2 and 3). They hold
// NUL characters until the time-series branch has read them, so that a profile
// file can never match a time-series file that was not read.
inline std::array<char, 72> KTM172{};
inline std::array<char, 72> KMT272{};

// The 90-character comment lines of the plot files (blanks at program start).
inline constexpr std::size_t COMMENT_LENGTH = 90;
inline std::string COM1(COMMENT_LENGTH, ' ');
inline std::string COM2(COMMENT_LENGTH, ' ');

// The selection list of a menu, 1-based (LIST[1] .. LIST[NLIST]); the answer
// being judged may stand at NLIST + 1, so there is room for 33 entries.
inline constexpr int LIST_CAPACITY = 33;
inline std::array<int, LIST_CAPACITY + 1> LIST{};
inline int NLIST = 0;

// The work store: 25000 rows by 10 columns of 8-byte reals, zero at program
// start. Column-major like the file layouts that fill it: WORK(r, c) with r
// and c counted from 1; data() gives all 250000 values in that order.
inline constexpr int WORK_ROWS = 25000;
inline constexpr int WORK_COLS = 10;
struct WorkStore {
    std::array<double, static_cast<std::size_t>(WORK_ROWS) * WORK_COLS> cells{};
    double& operator()(int r, int c) { return cells[static_cast<std::size_t>(c - 1) * WORK_ROWS + (r - 1)]; }
    double operator()(int r, int c) const { return cells[static_cast<std::size_t>(c - 1) * WORK_ROWS + (r - 1)]; }
    double* data() { return cells.data(); }
};
inline WorkStore WORK{};

// Mesh flags of the 32 profile quantities (ZMESH[q], q = 1 .. 32): true for a
// quantity on the intermediate mesh. False at program start.
inline std::array<bool, 33> ZMESH{};

// Comma-layout data files of the 3-D writer, counted per mesh: [0] main,
// [1] intermediate, [2] metal. Zero at program start.
inline std::array<int, 3> MESH_FILES{};

// Set by the time-series branch when its file could not be read as far as
// its comment lines (that fault is reported there): the profile branch then
// has no comments to check its own against and ends without a report.
inline bool SERIES_UNREADABLE = false;

// Set by every fault that costs the user a result (a file fault report, a
// profile file refused by its checks, a plot file that could not be written):
// the program then ends with exit status 1 instead of 0.
inline bool FAILED = false;

// Puts every value above into its program-start state (the start-up does this;
// tests call it before each run of KAVROP in the same process).
void reset_state();

// ---- Messages ------------------------------------------------------------

// Message k of the post-processor's table in the running language LANG, all
// 50 characters, and the same without its trailing blanks.
inline std::string_view MSG(int k) { return messages::POSTPROC_MESSAGES.message(k, LANG); }
inline std::string_view MSGT(int k) { return messages::POSTPROC_MESSAGES.trimmed(k, LANG); }

// ---- Console conventions -------------------------------------------------

// One console line as it stands; an empty text is written as one blank.
void write_line(std::string_view text);
// A blank line (written as one blank).
void write_blank();
// Message k on a line of its own (without its trailing blanks).
void write_msg(int k);
// The lines of a file fault: message k, then one blank and the file name,
// then " IOSTAT=" with the status in four columns.
void write_file_fault(int k, std::string_view name, int status);
// The same without the status line (faults that have no status code).
void write_file_fault(int k, std::string_view name);
// The status line alone: " IOSTAT=" and the status in four columns. Every
// report that carries a status line is a fault: it sets FAILED.
void write_status_line(int status);
// A result file that holds a value that is not a finite number (NaN or
// infinite) is damaged, and no plot file is made from it: message 71 with the
// time point (or 72 with the record number, for the records that belong to
// no time point), then one blank and the file name. Sets FAILED.
void write_damaged_point(std::string_view name, std::int64_t point);
void write_damaged_record(std::string_view name, int record);

// One console line (line ends removed). When the console input has ended the
// program cannot get an answer any more and goes to its end (program_end).
std::string read_answer();
// The first 20 characters of one console line, blank-padded (the A20 read of
// the typed numbers); the end of the console input as above.
std::string read_answer20();
// An integer in a field of the first `width` characters of one console line
// (2 for menu numbers, 5 for thinning steps): blanks count as nothing, an
// empty line reads 0. An answer that is not a number goes to program_end.
int read_int_answer(int width);

// The selection of a menu, collected into LIST / NLIST by the menu convention:
// numbers are read one per line (two-character field); 0 or ENTER ends the
// selection; a number already chosen gets message 24 and is dropped; a number
// from 1 to menu_size is appended; 77 replaces the list by 1 .. menu_size and
// ends the selection; `special` (when given) replaces the list by `special_list`
// and ends the selection; any other number writes `wrong_text` as a line and is
// dropped. A non-numeric answer goes to program_end. Returns NLIST.
int read_menu_selection(int menu_size, std::string_view wrong_text, int special = 0,
                        std::span<const int> special_list = {});

// "Press ENTER": one console line is read and ignored (the end of the console
// input counts as the answer).
void wait_enter();

// The end of the program: a blank line, message 57, wait for ENTER, stop with
// status 0, or 1 when FAILED (throws platform::ProgramStop).
[[noreturn]] void program_end();

// ---- Plot files ----------------------------------------------------------

// Two characters of plot file nn: "01" .. "32" for nn = 1 .. 32, and "9T",
// "9H", "9Z", "9M" for nn = 33 .. 36.
inline constexpr std::string_view NUMSTR =
    "01020304050607080910111213141516171819202122232425262728293031329T9H9Z9M";
inline constexpr std::string_view CURVE_STEM = "CURVIX";
inline constexpr std::string_view SURFACE_STEM = "SURVIX";
inline constexpr int AXIS_9T = 33, AXIS_9H = 34, AXIS_9Z = 35, AXIS_9M = 36;

// PLTDIR, the stem, the two characters of nn and ".PLT" (36 characters).
std::string plot_file_name(std::string_view stem, int nn);

// How a plot file is opened on IUPLT: formatted sequential writing, created
// when missing.
platform::OpenSpec plot_file_spec(std::string_view name);

// Writing a plot file through these keeps the first failed write or close.
// The file is written whole or not at all: under a temporary name beside its
// own, which it takes only at a close without failure (an older file of the
// name is replaced then); closed with deletion, after a failure, or left open
// when the program ends, the temporary file is removed.
//   open_plot_output   opens the file on IUPLT and returns the status; a
//                      failed open is reported by the caller;
//   plot_write         writes records, nothing more once a write has failed;
//   close_plot_output  closes the file; after a failed write or close no
//                      file of the name is made, message 70, one blank and
//                      the name, and the status line with its text are
//                      written, FAILED is set and false returned (true: the
//                      file is whole under its name).
int open_plot_output(std::string_view name);
void plot_write(std::string_view format, std::span<const platform::FmtItem> items);
void plot_write(std::string_view format, std::initializer_list<platform::FmtItem> items);
bool close_plot_output(std::string_view name);

// The text of a status code of the file layer, as the simulator's status
// texts give it on one line ("" for a code without a text).
std::string_view status_text(int status);
// " IOSTAT=", the status in four columns, a blank and its text (the text left
// out when the code has none); sets FAILED.
void write_status_text_line(int status);

// Clears the plot directory at the start of a run: every name of the set
// (CURVIX01 to 08, SURVIX01 to 32, CURVIX9T, SURVIX9T, 9H, 9Z and 9M, in this
// order) is removed without being created first; a name that cannot be
// removed stays, without a report.
void clear_plot_directory();

// ---- The two branches ----------------------------------------------------

// The time-series branch: "DATPT.DAT" into the 2-D plot files. Leaves TANF,
// TEND, KTM172, KMT272, COM1 and COM2 for the profile branch; closes IUDAT.
void time_series_branch();
// The profile branch: "DATPX.DAT" into the 3-D plot files; closes IUDAT.
void profile_branch();

}  // namespace postproc
