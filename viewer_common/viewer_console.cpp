#include "viewer_common/viewer_console.h"

#include "platform/fortran_io.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "plotlib/life/entries.h"

namespace viewer {

void Console::write_line(std::string_view text) const {
    std::string_view t = platform::rtrim(text);
    platform::write_record(platform::SCREEN_UNIT, t.empty() ? std::string_view(" ") : t);
}

std::string Console::read_line() {
    std::string line;
    if (platform::read_record(platform::KEYBOARD_UNIT, line) != 0) {
        keyboardEnded = true;
        line.clear();
    }
    return line;
}

void Console::write_file_fault(std::string_view name, int status, std::string_view text) const {
    write_line(std::string(" ").append(platform::rtrim(name)));
    if (text.empty()) {
        platform::write_fmt(platform::SCREEN_UNIT, "(' IOSTAT=', I4)", {status});
    } else {
        platform::write_fmt(platform::SCREEN_UNIT, "(' IOSTAT=', I4, 1X, A)", {status, text});
    }
}

void Console::final_stop(std::string_view closing, std::string_view pressEnter) {
    write_line(closing);
    write_line(pressEnter);
    read_line();
    // A stop after the window has opened (a data file that cannot be
    // written) closes the library, which does not wait in the viewers'
    // window modes.
    if (libraryOpen) {
        libraryOpen = false;
        GRVFIN();
    }
    platform::stop_program(1);
}

}  // namespace viewer
