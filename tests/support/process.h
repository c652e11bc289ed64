// Runs a program of the suite as a child process with drive C set, feeding its
// standard input and collecting its standard output.
#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

struct ProcessResult {
    int status;          // exit status, or 128 + signal
    std::string output;  // standard output
};

// Runs the program to its end with the given input (then end of input).
// file_size_limit (bytes, 0: none) limits the size of every file the program
// writes, as `ulimit -f` does; the pipes of its console are not files.
ProcessResult run_program(const std::string& path, const std::string& drive_c, const std::string& input,
                          const std::string& cwd = "", unsigned long long file_size_limit = 0);

// A program that keeps running while the test goes on; its standard input
// stays open until finish() writes the rest and closes it.
class RunningProgram {
public:
    RunningProgram(const std::string& path, const std::string& drive_c);
    ~RunningProgram();
    // Reads standard output until it contains the text (or the program ends).
    bool wait_for_output(const std::string& text);
    // Writes to standard input and keeps it open.
    void send(const std::string& input);
    ProcessResult finish(const std::string& input);

private:
    pid_t pid_ = -1;
    int in_fd_ = -1, out_fd_ = -1;
    std::string output_;
};

}  // namespace testsupport
