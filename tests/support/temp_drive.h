// Test fixtures for code that works with the programs' Windows file names and
// with the console.
//
// TempDrive: a fresh directory that stands for drive C while the object lives
// ($KAVRO_DRIVE_C points to it), with "Kavro_win\Kavro_dat" and
// "Kavro_win\Kavro_plot" already made. Its destructor closes every unit,
// restores $KAVRO_DRIVE_C and removes the directory with all it holds.
//
// ConsoleCapture: the keyboard reads the given input text and the screen writes
// into a buffer while the object lives; standard input and output afterwards.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace testsupport {

class TempDrive {
public:
    TempDrive();
    ~TempDrive();
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;

    // The host directory that is drive C.
    std::string root() const;
    // Host path of a Windows name ("C:\Kavro_win\Kavro-output.dat").
    std::string host(std::string_view windows_name) const;
    // The whole file as bytes; throws std::runtime_error when it cannot be read.
    std::string read_file(std::string_view windows_name) const;
    // Writes the file anew with exactly these bytes, making missing directories;
    // throws std::runtime_error on failure.
    void write_file(std::string_view windows_name, std::string_view bytes) const;
    // The name is an existing regular file.
    bool exists(std::string_view windows_name) const;

private:
    std::string root_;
    bool had_old_ = false;
    std::string old_value_;
};

class ConsoleCapture {
public:
    explicit ConsoleCapture(std::string_view input = {});
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Everything written to the screen so far.
    std::string output() const;

private:
    std::istringstream in_;
    std::ostringstream out_;
};

}  // namespace testsupport
