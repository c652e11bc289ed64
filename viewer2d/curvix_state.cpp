// The viewer's state and the console conventions of all its steps.
#include <cmath>
#include <string>

#include "platform/fortran_io.h"
#include "platform/iostat.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "plotlib/life/entries.h"
#include "postproc/postproc_state.h"
#include "viewer2d/curvix_state.h"
#include "viewer_common/viewer_console.h"

namespace curvix {

// One global record for the run; every step reads and writes it, and reset_state replaces it with
// default values.
CB2DRecord CB2D;
PlotGeometry PLTGEO;

namespace {

// Holds the keyboard input state shared by all the reads; reset_state clears it.
viewer::Console console;

}  // namespace

void reset_state() {
    CB2D = CB2DRecord{};
    PLTGEO = PlotGeometry{};
    console.reset_input();
    // A run that ended in a stop may have left its files connected.
    platform::close_unit(PLOT_UNIT);
    platform::close_unit(DATA_UNIT);
}

void note_library_open(bool open) { console.note_library_open(open); }

std::string_view MSGT(int k) { return messages::CURVIX_MESSAGES.message(k, LANG); }

void write_line(std::string_view text) { console.write_line(text); }

void write_blank() { write_line(" "); }

void write_msg(int k) { write_line(MSGT(k)); }

std::string read_line() { return console.read_line(); }

bool input_ended() { return console.input_ended(); }

// While input remains this returns and the caller asks its question again.
void before_repeat() {
    if (console.input_ended()) final_stop();
}

void final_stop() { console.final_stop(MSGT(5), MSGT(10)); }

// The trimmed message gets the suffix directly, for example message 13 followed by " 03".
void error_stop(int k, std::string_view suffix) {
    write_blank();
    std::string text(platform::rtrim(MSGT(k)));
    text.append(suffix);
    write_line(text);
    final_stop();
}

void file_fault_stop(std::string_view name, int status) {
    console.write_file_fault(name, status, postproc::status_text(status));
    final_stop();
}

// Replaces each NUL byte with a blank and leaves every other character as it is.
std::string drawn_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\0') c = ' ';
    }
    return out;
}

// For example, 2.5 gives 3, -2.5 gives -3 and 3e6 gives 1000000; the clamp keeps the cast within
// int32.
std::int32_t nint_plot(double v) {
    constexpr double LIMIT = 1.0e6;
    if (std::isnan(v)) return 0;
    if (v > LIMIT) v = LIMIT;
    if (v < -LIMIT) v = -LIMIT;
    return static_cast<std::int32_t>(std::round(v));
}

}  // namespace curvix
