// The viewer's state and the console conventions of all its steps.
#include <cmath>
#include <string>

#include "platform/fortran_io.h"
#include "platform/iostat.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "plotlib/core/entries.h"
#include "postproc/postproc_state.h"
#include "viewer2d/curvix_state.h"

namespace curvix {

CB2DRecord CB2D;
PlotGeometry PLTGEO;

namespace {

bool keyboard_ended = false;
// The library has been opened by this run and not closed yet.
bool library_open_flag = false;

}  // namespace

void reset_state() {
    CB2D = CB2DRecord{};
    PLTGEO = PlotGeometry{};
    keyboard_ended = false;
    // A run that ended in a stop may have left its files connected.
    platform::close_unit(PLOT_UNIT);
    platform::close_unit(DATA_UNIT);
}

void note_library_open(bool open) { library_open_flag = open; }

std::string_view MSGT(int k) { return messages::CURVIX_MESSAGES.message(k, LANG); }

void write_line(std::string_view text) {
    std::string_view t = platform::rtrim(text);
    platform::write_record(platform::SCREEN_UNIT, t.empty() ? std::string_view(" ") : t);
}

void write_blank() { write_line(" "); }

void write_msg(int k) { write_line(MSGT(k)); }

std::string read_line() {
    std::string line;
    if (platform::read_record(platform::KEYBOARD_UNIT, line) != 0) {
        keyboard_ended = true;
        line.clear();
    }
    return line;
}

bool input_ended() { return keyboard_ended; }

void before_repeat() {
    if (keyboard_ended) final_stop();
}

void final_stop() {
    write_msg(5);
    write_msg(10);
    read_line();
    // A stop after the window has opened (a data file that cannot be
    // written) closes the library, which does not wait in this window mode.
    if (library_open_flag) {
        library_open_flag = false;
        GRVFIN();
    }
    platform::stop_program(1);
}

void error_stop(int k, std::string_view suffix) {
    write_blank();
    std::string text(platform::rtrim(MSGT(k)));
    text.append(suffix);
    write_line(text);
    final_stop();
}

void file_fault_stop(std::string_view name, int status) {
    write_line(std::string(" ").append(platform::rtrim(name)));
    std::string_view text = postproc::status_text(status);
    if (text.empty()) {
        platform::write_fmt(platform::SCREEN_UNIT, "(' IOSTAT=', I4)", {status});
    } else {
        platform::write_fmt(platform::SCREEN_UNIT, "(' IOSTAT=', I4, 1X, A)", {status, text});
    }
    final_stop();
}

std::string drawn_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\0') c = ' ';
    }
    return out;
}

std::int32_t nint_plot(double v) {
    constexpr double LIMIT = 1.0e6;
    if (std::isnan(v)) return 0;
    if (v > LIMIT) v = LIMIT;
    if (v < -LIMIT) v = -LIMIT;
    return static_cast<std::int32_t>(std::round(v));
}

}  // namespace curvix
