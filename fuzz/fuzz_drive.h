// What the fuzz targets share: a drive C of their own for the whole fuzzing
// run (removed at exit) and a screen that swallows everything.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace fuzzsupport {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

inline std::ostream& null_screen() {
    static NullBuffer buffer;
    static std::ostream screen(&buffer);
    return screen;
}

inline std::string& drive_root() {
    static std::string root;
    return root;
}

inline void remove_drive() {
    std::error_code ec;
    std::filesystem::remove_all(drive_root(), ec);
}

// Makes a fresh directory with the programs' tree, points KAVRO_DRIVE_C at it
// and removes it when the process exits.
inline void make_drive(const char* stem) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) std::abort();
    drive_root() = buf.data();
    fs::create_directories(fs::path(drive_root()) / "Kavro_win" / "Kavro_dat");
    fs::create_directories(fs::path(drive_root()) / "Kavro_win" / "Kavro_plot");
    ::setenv("KAVRO_DRIVE_C", drive_root().c_str(), 1);
    std::atexit(remove_drive);
}

}  // namespace fuzzsupport
