// The 3-D viewer SURVIX: its global record, the large z arrays, the console
// conventions every step shares, and the routines the steps call each other
// through. Every routine of the viewer includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "messages/message_table.h"
#include "platform/fortran_types.h"

namespace messages {

// The 3-D viewer's table: 152 messages, 304 records.
extern const MessageTable SURVIX_MESSAGES;
// The same table as the early build has it (only pair 24 differs).
extern const MessageTable SURVIX_EARLY_MESSAGES;

}  // namespace messages

namespace survix {

// Values per axis of a plot file: the post-processor keeps at most 500
// positions of a mesh or 500 pictures and then adds the last one of the mesh
// or of the time window, so its files can hold 501.
constexpr int MAXN = 501;
constexpr int MAXZ = MAXN * MAXN;    // values per surface
constexpr int MAXEQ = 500;           // values per axis of the equidistant grid
constexpr int NFILES = 34;           // plot files SURVIX01 .. SURVIX34
constexpr int PLOT_UNIT = 21;        // unit of every plot file

// The language of the texts: 1 German, 2 English. Set by the program's first
// statement.
inline int LANG = 2;
// The early build: its own intersection-line routine and frames, and its own
// text of message pair 24. Set by survix-early's main before the run.
inline bool EARLY = false;

using Text7 = platform::FText<7>;
using Text24 = platform::FText<24>;
using Text90 = platform::FText<90>;

// The global record shared by every routine of the viewer.
struct CB3DRecord {
    // Surface plot: page scale, plot area and line end points.
    double SCX = 0.0, SCY = 0.0;
    std::int32_t PXRGT = 0, PXLFT = 0, PYTOP = 0, PYBOT = 0;
    std::int32_t LNX1 = 0, LNX2 = 0, LNY1 = 0, LNY2 = 0;
    // Grid: x values (cm) and t values (s), increasing; centred and scaled in
    // place before a surface picture.
    platform::Arr1<double, MAXN> X{};
    platform::Arr1<double, MAXN> T{};
    // View record, filled before every surface picture.
    double VDIST = 0.0, VSCAL = 0.0, VDX = 0.0, VDY = 0.0, VDZ = 0.0;
    double VHX = 0.0, VHY = 0.0, VVX = 0.0, VVY = 0.0, VVZ = 0.0;
    // Intersection lines: numbers and count of the chosen lines.
    platform::Arr1<std::int32_t, MAXN> ISEC{};
    std::int32_t NISEC = 0;
    std::int32_t NX = 0;
    std::int32_t NY = 0;
    double XMIN = 0.0, XMAX = 0.0;
    double TMIN = 0.0, TMAX = 0.0;
    double ZMAX = 0.0;
    double ZMIN = 0.0;
    platform::Logical LOGZ;
    // Intersection lines: values of their routine.
    platform::Arr1<double, 4> SECVAL{};
    // Projected base corners at z = 0.
    double CU1 = 0.0, CV1 = 0.0, CU3 = 0.0, CV3 = 0.0, CU2 = 0.0, CV2 = 0.0, CU4 = 0.0, CV4 = 0.0;
    // Intersection lines: one character of their routine.
    char SECDIR = ' ';
    platform::FText<2> FILNUM;
    Text90 TXT1, TXT2, TXT3;
    platform::FText<8> ZUNIT;
    platform::Arr1<platform::Logical, NFILES> FEXIST{};
};

extern CB3DRecord CB3D;

// The z arrays: element (ix - 1) * NY + it holds z(ix, it), with the NY in
// use at the moment.
extern double Z1[MAXZ];
extern double Z2[MAXZ];
extern double Z3[MAXZ];
extern double ZW[MAXZ];
// The equidistant grids made by the interpolation.
extern platform::Arr1<double, MAXN> XEQ;
extern platform::Arr1<double, MAXN> TEQ;

// Index of z(ix, it) into a z array (0-based), for NY values per x value.
inline int zidx(int ix, int it, int ny) { return (ix - 1) * ny + (it - 1); }

// Sets the record, the arrays and the console back to their start values.
void reset_state();

// ---- console ----------------------------------------------------------------

// The table of the running build.
const messages::MessageTable& table();
// Message k of the table in the running language, all 50 characters.
std::string_view MSGT(int k);
// The same without its trailing blanks.
std::string_view MSGC(int k);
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

// Pairs 5 and 10, one line read, exit status 1 (closing the library when a
// window is open).
[[noreturn]] void final_stop();
// An error stop: message k (with `suffix` appended directly), then
// final_stop.
[[noreturn]] void error_stop(int k, std::string_view suffix = {});
// The file facility's report of a failed operation on a file: its name,
// " IOSTAT=" with the status and its text, then final_stop.
[[noreturn]] void file_fault_stop(std::string_view name, int status);
// Tells the stops whether the library is open (they close it).
void note_library_open(bool open);

// ---- the three question forms -------------------------------------------------

// Yes/no question: writes the prompt lines, reads a line; a blank first
// character takes `def`; only the characters of `accepted` are taken,
// anything else writes the prompt lines again.
char ask_choice(const std::string_view* prompt, int nprompt, char def, std::string_view accepted = "yn");
char ask_yes_no(int pair, char def);
// Real-number question: blank answer keeps `target`; otherwise RDREAL reads
// it. Returns false when RDREAL refused the answer (target then 0.0).
bool ask_real(int prompt_pair, int hint_pair, double& target);
// Whole-number question read through I2 or I4 (`width` 2 or 4). Returns the
// value read (0 for a blank field); false when the field is no number.
bool read_whole(int width, std::int32_t& value);

// Console number parser with the viewer's table.
void RDREAL(std::string_view answer, double& value, bool& flag);

// ---- the program's steps ------------------------------------------------------

// The whole program; ends through platform::stop_program.
[[noreturn]] void SURVIX();

// Inventory, choice and reading of the plot files.
void RDPLT3(double* Z1A, double* Z2A, double* Z3A, const platform::FText<6>& STEM, const platform::FText<4>& EXT,
            const Text24& PLTDIR, std::int32_t MODE, std::int32_t& VIDCON, std::int32_t& VIDCUR,
            platform::Arr1<platform::Logical, NFILES>& FEXIST);
// The unit text of a quantity label (trailing blanks counted off).
platform::FText<8> unit_text(std::string_view label);
// The header merge of the title line over comment line 1.
Text90 merge_header(const Text90& title, const Text90& comment1);
// Label nn (1..34) of the quantities in the running language, 40 characters.
std::string_view LAB3D(int nn);

// The z-data menu.
void ZEDIT(double* Z);

// Range index into an increasing axis: NEAR 0 lower bound, 1 upper bound.
std::int32_t IXFIND(double V, const double* A, std::int32_t N, std::int32_t NEAR);
// Equidistant resampling of a surface onto INTX x INTY points.
void INTEQU(double* Z, platform::Arr1<double, MAXN>& XEQA, platform::Arr1<double, MAXN>& TEQA, double* ZWA,
            std::int32_t MODE, std::int32_t INTX, std::int32_t INTY);

// The ten view coefficients from the angles, the perspective and RBOX.
void view_record(double ALPHA, double BETA, double PER, double RBOX);

// The surface picture (one window per call).
void PLTSRF(double* Z, double& ALPHA, double& BETA, double& PER, std::int32_t& HIDDEN, std::int32_t& LINX,
            std::int32_t& LINT, const Text24& PLTDIR, Text7& COL1, Text7& COL2, std::int32_t& PAGEW,
            std::int32_t& PAGEH);
// The whole intersection-line part.
void SECLIN(const Text24& PLTDIR, double* Z1A, double* Z2A, double* Z3A, Text7& COL1, std::int32_t& NSEC,
            std::int32_t& NCOL, std::int32_t& PAGEW, std::int32_t& PAGEH, std::int32_t& VIDCON,
            std::int32_t& VIDCUR);

}  // namespace survix
