// Fuzz target of the 3-D viewer's console dialogue: a valid 20 x 15 plot
// file 09 (with its companion 10 for choice 33) and the input bytes as the
// answer lines of a whole headless run: the file choice, ranges, z-data
// menu, z range, logarithm, interpolation, kind of picture, expansion,
// colours, angles, hidden lines, line spacing, turning and the
// intersection-line dialogue.
//
// Checks: the program ends (an answer that can never become valid stops it
// once the input has ended) with status 0 or 1 and leaves no file outside
// the plot directory.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_drive.h"
#include "platform/edit_format.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "viewer3d/survix_state.h"

namespace {

namespace fs = std::filesystem;

fs::path plot_dir() { return fs::path(fuzzsupport::drive_root()) / "Kavro_win" / "Kavro_plot"; }

std::string plot_file(double scale) {
    constexpr int NX = 20, NY = 15;
    std::string out = platform::format_records("(2I4)", {NX, NY}).front() + "\r\n";
    std::vector<platform::FmtItem> x, t, z;
    for (int i = 0; i < NX; ++i) x.emplace_back(2e-5 + i * 1e-3);
    for (int j = 0; j < NY; ++j) t.emplace_back(j * 1e-7);
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j) z.emplace_back(scale * (1e14 + 1e16 * std::exp(-0.2 * i) * std::sin(0.3 * j)));
    for (const auto* block : {&x, &t, &z})
        for (const auto& r : platform::format_records("(9(1PE14.7))", *block)) out += r + "\r\n";
    std::string title = "Electron concentration (cm**-3)";
    title.resize(41, ' ');
    title += "C:\\Kavro_win\\Kavro_dat\\DATPX.DAT       N (cm**-3)";
    out += title + "\r\n";
    out += " fuzz run                                        date=12.12.2026 t=22:07\r\n";
    out += " second comment\r\n";
    return out;
}

const std::string& file09() {
    static const std::string bytes = plot_file(1.0);
    return bytes;
}

const std::string& file10() {
    static const std::string bytes = plot_file(0.5);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("kavro-fuzz-survix-dialogue");
    ::setenv("KAVRO_HEADLESS", "1", 1);
    ::setenv("KAVRO_SCREEN", "480x320x32", 1);
    ::unsetenv("KAVRO_WINDOW_DUMP");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    fs::remove_all(plot_dir(), ec);
    fs::create_directories(plot_dir());
    std::ofstream(plot_dir() / "SURVIX09.PLT", std::ios::binary) << file09();
    std::ofstream(plot_dir() / "SURVIX10.PLT", std::ios::binary) << file10();

    std::istringstream keyboard(std::string(reinterpret_cast<const char*>(data), size));
    platform::redirect_console(&keyboard, &fuzzsupport::null_screen());
    survix::reset_state();
    survix::LANG = 2;
    survix::EARLY = false;
    int status = 0;
    try {
        survix::SURVIX();
    } catch (const platform::ProgramStop& stop) {
        status = stop.status;
    }
    platform::close_all_units();
    platform::redirect_console(nullptr, nullptr);
    if (status != 0 && status != 1) std::abort();
    for (const auto& e : fs::recursive_directory_iterator(fuzzsupport::drive_root())) {
        if (e.is_regular_file() && e.path().parent_path() != plot_dir()) std::abort();
    }
    return 0;
}
