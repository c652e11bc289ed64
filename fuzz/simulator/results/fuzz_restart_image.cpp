// Fuzz target of the restart image: every input makes the file "Datrst.dat"
// of a restart run of the example deck, whose time-series and profile files
// are those of a new run made once at start. The whole program runs: the
// deck, the checks of a restart run, RDREST and the transient loop SWST from
// the image. The deck's elapsed-time limit of 1 ns ends the loop after its
// first accepted step (end code 6), so an input costs at most the attempts of
// one step; every other end (a refused image, a numerical failure) comes
// sooner. Every end of the program unwinds as platform::ProgramStop.
//
// An input is a header of 7 bytes and then the file:
//   byte 0      what becomes of the seal of the copy that record 1 names,
//               after the splash (value mod 3): 0 kept as the file has it
//               (so a changed copy meets its checksum), 1 sealed anew (so
//               changed arrays reach the checks of the values and the
//               transient), 2 taken away (an image written before seals);
//   bytes 1..4  seed of the splash (little-endian), a generator of its own,
//               so an input always makes the same file;
//   bytes 5..6  length of the splash (little-endian, up to 64 kB): random
//               bytes written over the real words of that copy from a place
//               the generator chooses.
//
// Seeds: the restart image of a run of kavro77 on examples/Kavro-input.dat
// behind headers for each seal treatment, with and without a splash.
//
// Nothing may carry over from one input to the next: the result files are
// put back before each run, the program sets up CB and CBTXT itself, and
// every unit is closed after a run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "fuzz/fuzz_drive.h"
#include "platform/drive_path.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/control/devsim.h"
#include "simulator/ground/cb.h"
#include "tests/support/restart_file.h"

namespace {

namespace fs = std::filesystem;

// A keyboard whose input has ended: every wait for ENTER returns at once.
std::istringstream no_keyboard;

std::string deck_path, image_path, series_path, profile_path;
std::string series_bytes, profile_bytes;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) std::abort();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_all(const std::string& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

constexpr std::size_t HEADER_BYTES = 7;

std::uint32_t little_endian(const std::uint8_t* p, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The file of an input: the bytes behind the header, the splash over the
// real words of the named copy, then the seal as byte 0 asks.
std::string restart_file(const std::uint8_t* data, std::size_t size) {
    if (size < HEADER_BYTES) return std::string(reinterpret_cast<const char*>(data), size);
    std::string file(reinterpret_cast<const char*>(data) + HEADER_BYTES, size - HEADER_BYTES);
    const int slot = testsupport::restart_slot(file);
    if (!testsupport::copy_present(file, slot)) return file;

    const std::size_t reals_bytes = sim::CB_REALS * sizeof(double);
    const std::size_t length = std::min<std::size_t>(little_endian(data + 5, 2), reals_bytes);
    if (length > 0) {
        std::mt19937 random(little_endian(data + 1, 4));
        const std::size_t at = testsupport::copy_reals_at(slot) + random() % (reals_bytes - length + 1);
        for (std::size_t k = 0; k < length; ++k) file[at + k] = static_cast<char>(random() & 0xff);
    }
    switch (data[0] % 3) {
    case 1: testsupport::reseal_copy(file, slot); break;
    case 2: testsupport::unseal_copy(file, slot); break;
    default: break;
    }
    return file;
}

// One whole run of the program on the deck in place.
void run_program() {
    platform::close_all_units();
    no_keyboard.clear();
    no_keyboard.str("");
    sim::cb_initialize();
    sim::cbtxt_initialize();
    try {
        sim::DEVSIM();
    } catch (const platform::ProgramStop&) {
        // Every end of a run.
    }
    platform::close_all_units();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("kavro-fuzz-restart");
    deck_path = platform::host_path("C:\\Kavro_win\\Kavro-input.dat");
    image_path = platform::host_path("C:\\Kavro_win\\Kavro_dat\\Datrst.dat");
    series_path = platform::host_path("C:\\Kavro_win\\Kavro_dat\\Datpt.dat");
    profile_path = platform::host_path("C:\\Kavro_win\\Kavro_dat\\Datpx.dat");
    platform::redirect_console(&no_keyboard, &fuzzsupport::null_screen());

    // The new run whose result files every restart run continues; it ends at
    // 2 us, before the turn-off, so that the files every input writes again
    // stay short.
    const std::string deck = read_all(std::string(KAVRO_SOURCE_DIR) + "/examples/Kavro-input.dat");
    const std::string first = deck + "TI=0.0,2.0E-6,10\n";
    write_all(deck_path, first.data(), first.size());
    run_program();
    series_bytes = read_all(series_path);
    profile_bytes = read_all(profile_path);

    // From now on every run is a restart run to a later end time, with an
    // elapsed-time limit that the first accepted step exceeds.
    const std::string restart = deck + "TI=0.0,2.5E-6,4,1.0E-9\nLO=T,F,F,F,T,0\n";
    write_all(deck_path, restart.data(), restart.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_all(series_path, series_bytes.data(), series_bytes.size());
    write_all(profile_path, profile_bytes.data(), profile_bytes.size());
    const std::string image = restart_file(data, size);
    write_all(image_path, image.data(), image.size());
    run_program();
    return 0;
}
