// The console and stop conventions both plot viewers share: screen records
// of at least one blank, answers read a line at a time with the end of input
// remembered, the file facility's report of a failed file, and the end of
// every error stop.
#pragma once

#include <string>
#include <string_view>

namespace viewer {

class Console {
public:
    // A new run: input not ended (whether the library is open is the run's
    // own business: see note_library_open).
    void reset_input() { keyboardEnded = false; }
    // The library has been opened by this run (true) or closed again.
    void note_library_open(bool open) { libraryOpen = open; }

    // One screen record; an empty text is written as one blank.
    void write_line(std::string_view text) const;
    // One answer line; at the end of input an empty line (ENTER), and the
    // end is remembered.
    std::string read_line();
    bool input_ended() const { return keyboardEnded; }
    // The name of the failed file, then " IOSTAT=" with the status and its
    // text (none when the text is empty).
    void write_file_fault(std::string_view name, int status, std::string_view text) const;
    // The end of every error stop: the two closing messages, one line read,
    // the library closed when this run opened it, exit status 1.
    [[noreturn]] void final_stop(std::string_view closing, std::string_view pressEnter);

private:
    bool keyboardEnded = false;
    bool libraryOpen = false;
};

}  // namespace viewer
