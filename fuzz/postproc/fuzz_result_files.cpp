// Fuzz target of the post-processor's input: the simulator's two result
// files, "Datpt.dat" and "Datpx.dat", are made of the input bytes and the
// whole program KAVROP runs on them with a scripted console, through both
// branches to the plot files. Every end of the program unwinds as
// platform::ProgramStop.
//
// Layout of an input:
//   byte 0      dialogue flags: bit 0 comma layout, bit 1 a negative picture
//               step (no spacing test), bit 2 German texts, bit 3 no
//               time-series file, bit 4 no space-profile file
//   byte 1      the mesh step answer (0 is ENTER)
//   byte 2      the picture step's size (0 is ENTER)
//   bytes 3..6  length of the time-series file, little-endian (taken modulo
//               the bytes that follow)
//   then        the time-series file, then the space-profile file.
//
// Nothing may carry over from one input to the next: KAVROP puts its state
// back to the program start itself, and every unit is closed after a run.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "fuzz/fuzz_drive.h"
#include "platform/drive_path.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "postproc/kavrop.h"

namespace {

namespace fs = std::filesystem;

std::istringstream keyboard;

std::string series_path;
std::string profile_path;

void put_file(const std::string& path, const std::uint8_t* data, std::size_t size, bool present) {
    std::error_code ec;
    fs::remove(path, ec);
    if (!present) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

// The answers of a whole run: the delimiter; the time window (defaults), all
// time-series quantities and the default thinning; all profile quantities,
// the mesh step and the picture step; ENTER at the end. A branch that ends
// early leaves its answers to the questions that follow, as a user's typing
// would; the end of the answers ends the program.
std::string dialogue(std::uint8_t flags, std::uint8_t mesh_step, std::uint8_t picture_step) {
    std::string s;
    s += (flags & 1) ? ",\n" : "\n";
    s += "\n\n77\n\n";
    s += "77\n";
    s += mesh_step == 0 ? std::string("\n") : std::to_string(mesh_step) + "\n";
    if (picture_step == 0) {
        s += "\n";
    } else {
        s += ((flags & 2) ? "-" : "") + std::to_string(picture_step) + "\n";
    }
    s += "\n";
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("kavro-fuzz-results");
    // The simulator's spelling of the names; the post-processor asks for them
    // in capitals.
    series_path = platform::host_path("C:\\Kavro_win\\Kavro_dat\\Datpt.dat");
    profile_path = platform::host_path("C:\\Kavro_win\\Kavro_dat\\Datpx.dat");
    platform::redirect_console(&keyboard, &fuzzsupport::null_screen());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 7) return 0;
    const std::uint8_t flags = data[0];
    const std::uint32_t split = static_cast<std::uint32_t>(data[3]) | static_cast<std::uint32_t>(data[4]) << 8 |
                                static_cast<std::uint32_t>(data[5]) << 16 | static_cast<std::uint32_t>(data[6]) << 24;
    const std::uint8_t* rest = data + 7;
    const std::size_t rest_size = size - 7;
    const std::size_t series_size = rest_size == 0 ? 0 : split % (rest_size + 1);

    platform::close_all_units();
    put_file(series_path, rest, series_size, (flags & 8) == 0);
    put_file(profile_path, rest + series_size, rest_size - series_size, (flags & 16) == 0);

    keyboard.clear();
    keyboard.str(dialogue(flags, data[1], data[2]));
    postproc::LANG = (flags & 4) ? 1 : 2;
    try {
        postproc::KAVROP();
    } catch (const platform::ProgramStop&) {
        // Every end of the program: the normal end, a program break, no files.
    }
    platform::close_all_units();
    return 0;
}
