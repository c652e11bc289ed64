// The pictures of the 3-D viewer: the perspective surface with its hidden-line
// drawing and axis box, the intersection lines with their dialogue and plot,
// and the files they leave in the plot directory (pictures, data file,
// picture sequences). The entries PLTSRF and SECLIN are declared in
// survix_state.h; this header holds the routines they are built from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plotlib/life/entries.h"
#include "viewer3d/survix_state.h"

namespace survix {

constexpr int PAGE_COLUMNS = 2970;   // page width of "DA4L": one horizon entry per column
constexpr int MAX_TICKS = 21;

using Horizon = platform::Arr1<std::int32_t, PAGE_COLUMNS>;
using Ticks = platform::Arr1<double, MAX_TICKS>;
using TickLabels = platform::Arr1<platform::FText<6>, MAX_TICKS>;

// ---- projection and hidden lines ---------------------------------------------

// Picture coordinates of a point of the scaled box by the view record. A point
// on or behind the plane of the eye (divisor at most 1e-9 * VDIST) has no
// picture: false, and u, v are NaN so that no segment touching it is drawn.
bool PROJ3(double x, double t, double z, double& u, double& v);
// A segment between two projected points in black; nothing when either end
// has no picture.
void DRWSEG(double ua, double va, double ub, double vb);
// Page position of a picture coordinate (XC + SCX*u or YC + SCY*v), limited to
// +-1,000,000 before it is rounded.
std::int32_t page_x(double u);
std::int32_t page_y(double v);

// One segment of the hidden-line drawing between two page points: drawn
// where it lies below the lower horizon (COL1) or above the upper one (COL2).
// The segment is clipped to the page columns 1..2970 first.
void HIDLIN(double UA, double VA, double UB, double VB, std::int32_t& LASTC, std::int32_t& LASTY, Horizon& HTOP,
            Horizon& HBOT, const Text7& COL1, const Text7& COL2);
// The whole hidden-line drawing of one surface (reorders X, T for the octant).
void hidden_surface(const double* Z, std::int32_t IOCT, std::int32_t LINX, std::int32_t LINT, const Text7& COL1,
                    const Text7& COL2);

// ---- surface plot --------------------------------------------------------------

// Plot area of the page (PXLFT .. SCY of CB3D) for the z range.
void surface_area();
// Lowest corner 1..4 and octant 1..8 from the projected corners CU1..CV4.
std::int32_t lowest_corner();
std::int32_t octant(std::int32_t ILOW);
// The surface lines without hidden-line removal.
void plain_lines(const double* Z, std::int32_t LINX, std::int32_t LINT, char ANSX, char ANST);
// The ranges line and the view line of the surface picture's annotation.
std::string surface_ranges_line();
std::string surface_view_line(double ALPHA, double BETA, double PER);

// ---- axis box --------------------------------------------------------------------

void AXSCL3(double& A, double& B, Ticks& TICKV, TickLabels& TLAB, std::int32_t& N, std::int32_t& IEXP,
            double& STEP, std::int32_t LOGSW);
void AXBOX3(std::int32_t IOCT, std::int32_t H);

// ---- exports -----------------------------------------------------------------------

// "<PLTDIR>Survix-yyyy.mm.dd-hh.mm-nn.PNG", the date and time from TXT1 (a
// character other than a digit or a blank there becomes '_').
std::string picture_name(const Text24& PLTDIR);
// "<PLTDIR>DATA3D-yyyy.mm.dd-hh.mm-nn.DAT".
std::string data_name(const Text24& PLTDIR);
// "<PLTDIR>Survix-yyyy.mm.dd-hh.mm-nn-fff.PNG".
std::string frame_name(const Text24& PLTDIR, int frame);

// ---- intersection lines ---------------------------------------------------------

// The choices of one intersection-line dialogue.
struct SectionChoice {
    char direction = 'x';                      // 'x': lines over x; 't': lines over t
    platform::Arr1<std::int32_t, MAXN> list{};  // value numbers of the lines, in order
    std::int32_t count = 0;                    // NSEC
    char colours = 'n';                        // colour switch
    char sequence = 'y';                       // picture-sequence switch
    char parameters = 'y';                     // parameter switch
};

// The direction of the lines (question only when both counts exceed 1).
char section_direction(std::int32_t VIDCON, std::int32_t VIDCUR);
// Value list and entries; leaves the chosen lines in the choice.
void section_lines(SectionChoice& choice);
// The three switch questions.
void section_switches(SectionChoice& choice, std::int32_t VIDCON, std::int32_t VIDCUR);
// The console summary of the ranges.
void section_summary(const SectionChoice& choice);
// Limits the other axis and Z1 to the chosen ranges.
void section_limit(const SectionChoice& choice, double* Z1A);
// The plot window with every chosen line (left open for the exports).
void section_plot(const SectionChoice& choice, const double* Z1A, Text7& COL1);
// Opens the plot of frame f of a picture sequence and draws it (the early
// build draws it into the PNG file `name` through the library's PNG device).
void section_frame(const SectionChoice& choice, int frame, const double* Z1A, const double* Z2A, const double* Z3A,
                   std::int32_t VIDCON, std::int32_t VIDCUR, const std::string& name);
// The fixed notice line at the foot of every frame (72 characters).
std::string_view frame_notice();
// Picture, data file, end of the window and picture sequence.
void section_exports(const SectionChoice& choice, const Text24& PLTDIR, const double* Z1A, const double* Z2A,
                     const double* Z3A, std::int32_t VIDCON, std::int32_t VIDCUR);

// ---- the library calls of the pictures, seen by tests ------------------------------

// Every COLOR, LINE and MESSAG of the pictures passes here; a test may record
// them (and keep them from the library).
struct PlotCall {
    char kind;          // 'C' colour, 'L' line, 'M' text
    std::string text;   // colour keyword or text (trailing blanks dropped)
    std::int32_t a = 0, b = 0, c = 0, d = 0;
};
struct PlotRecorder {
    std::vector<PlotCall> calls;
    bool pass_to_library = true;
};
// The recorder in use (none: nullptr).
inline PlotRecorder* plot_recorder = nullptr;

// A text as the library's entries take it.

void plot_colour(std::string_view keyword);
void plot_line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void plot_text(std::string_view text, std::int32_t x, std::int32_t y);

}  // namespace survix
